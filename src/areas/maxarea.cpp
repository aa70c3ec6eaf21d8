#include "areas/maxarea.h"
