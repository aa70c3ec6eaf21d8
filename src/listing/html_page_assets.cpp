/*
 * Supplies the frame of a web page, whose content the caller writes between page_top and
 * page_bottom. page_top hashes the style and script into the page's policy and writes the style at
 * once, but the script is written only by page_bottom, at the end of the body. Both calls
 * therefore need the same script text, or the browser refuses to run it. made_time prepares the
 * time that page_bottom prints. The functions share no changing state: what links them is the text
 * the caller passes from one to the next.
 */
#include "listing/html_page_assets.h"

#include "listing/csp_hash.h"
#include "text/dates.h"
#include "text/version.h"

namespace talvo::listing::html {

namespace {

// The script relies on names styled here: it adds filter, only-new, status, sorter and sorted, and
// its aria-sort attribute picks the arrow in a heading. The hidden rule needs !important because
// the narrow layout gives tables and rows a display value of their own, which would otherwise beat
// the browser's rule for hidden. The rows-N rules must follow .rows to override its placeholder
// height; browsers use these heights for tables they have not yet rendered. Printing turns that
// skipping off. The scroll margin on sections keeps a jumped-to heading clear of the sticky filter
// bar.
constexpr std::string_view kStyle = R"CSS(
:root{color-scheme:light dark;--fg:#1d232a;--muted:#5c6671;--bg:#fff;--line:#dce1e6;--head:#f2f4f7;--accent:#0b5bab;--miss:#a23c12;--missbg:#fff5f0;--new:#0c6a2e;--newbg:#e2f4e7;--mono:"DejaVu Sans Mono",Menlo,Consolas,"Liberation Mono",monospace}
@media (prefers-color-scheme:dark){:root{--fg:#e4e8ed;--muted:#9aa5b1;--bg:#15181c;--line:#2f363e;--head:#1e2329;--accent:#86bdff;--miss:#ffae8c;--missbg:#2b1e18;--new:#93e2ad;--newbg:#173222}}
*{box-sizing:border-box}
[hidden]{display:none!important}
html{-webkit-text-size-adjust:100%;text-size-adjust:100%}
body{margin:0 auto;max-width:92rem;padding:1rem clamp(.75rem,3vw,2.5rem) 2rem;font:15px/1.45 system-ui,-apple-system,"Segoe UI",Roboto,"Helvetica Neue",Arial,sans-serif;color:var(--fg);background:var(--bg)}
h1{font-size:1.7rem;margin:.5rem 0 .3rem;line-height:1.2}
h2{font-size:1.2rem;margin:2.2rem 0 .6rem;padding-bottom:.3rem;border-bottom:2px solid var(--line);overflow-wrap:anywhere}
a{color:var(--accent)}
.totals{margin:0;color:var(--muted)}
.totals strong{color:var(--fg)}
nav h2{margin-top:1.5rem}
nav ol,ol.areas{columns:17rem auto;column-gap:2rem;margin:.3rem 0;padding-left:2rem}
nav li,ol.areas li{break-inside:avoid;padding:.1rem 0}
nav.pages{display:flex;flex-wrap:wrap;gap:.4rem 1.2rem;margin:1rem 0}
.count{color:var(--muted);font-size:.85em;white-space:nowrap}
.rows{content-visibility:auto;contain-intrinsic-size:auto 6000px}
.rows-2{contain-intrinsic-size:auto 100px}
.rows-4{contain-intrinsic-size:auto 160px}
.rows-8{contain-intrinsic-size:auto 260px}
.rows-16{contain-intrinsic-size:auto 470px}
.rows-32{contain-intrinsic-size:auto 880px}
.rows-64{contain-intrinsic-size:auto 1700px}
.rows-128{contain-intrinsic-size:auto 3300px}
section{scroll-margin-top:6rem}
.rows+.rows thead{position:absolute;width:1px;height:1px;overflow:hidden;clip:rect(0 0 0 0)}
table{border-collapse:collapse;width:100%;font-variant-numeric:tabular-nums}
col.size{width:6.5rem}
col.date{width:10rem}
th,td{padding:.35rem .7rem;text-align:left;vertical-align:top;border-bottom:1px solid var(--line)}
th{background:var(--head);font-size:.78rem;font-weight:600;text-transform:uppercase;letter-spacing:.05em;color:var(--muted)}
td.name{min-width:8rem;max-width:24rem;font-family:ui-monospace,"Cascadia Mono","DejaVu Sans Mono",Menlo,Consolas,monospace;font-size:.93em;overflow-wrap:anywhere}
th.size,td.size{text-align:right;white-space:nowrap}
td.date{white-space:nowrap}
td.desc{font:.9em/1.35 var(--mono);white-space:pre-wrap;overflow-wrap:anywhere}
span.new{display:inline-block;margin-left:.4rem;padding:0 .35rem;border-radius:.25rem;background:var(--newbg);color:var(--new);font-size:.75em;font-weight:700;letter-spacing:.05em;text-transform:uppercase}
tr.entry:hover td{background:var(--head)}
th button{display:inline-flex;align-items:center;gap:.3em;margin:-.2rem -.3rem;padding:.2rem .3rem;font:inherit;letter-spacing:inherit;text-transform:inherit;color:inherit;background:none;border:0;border-radius:.2rem;cursor:pointer}
th button::after{content:"\2195";opacity:.45}
th[aria-sort=ascending] button::after{content:"\25B2";opacity:1}
th[aria-sort=descending] button::after{content:"\25BC";opacity:1}
th button:hover,th[aria-sort] button{color:var(--fg)}
th button:focus-visible{outline:2px solid var(--accent);outline-offset:1px}
section.sorted tr.note{display:none}
tr.missing td{background:var(--missbg)}
td.offline{color:var(--miss);font-weight:600;text-align:center;white-space:nowrap}
pre{font:13px/1.35 var(--mono);white-space:pre-wrap;overflow-wrap:anywhere;margin:.8rem 0;padding:.5rem .8rem;background:var(--head);border-radius:.3rem;max-width:100%}
tr.note td{padding:.2rem 0;border:0}
.art,tr.entry td.art{color:#aaa;background:#000}
pre.art{background:#000}
.art a{color:#8cc4ff}
.f0{color:#767676}.f1{color:#f0504a}.f2{color:#2eb82e}.f3{color:#c8822a}.f4{color:#7c8cff}.f5{color:#d45ad4}.f6{color:#14b0b0}.f7{color:#aaa}
.f8{color:#909090}.f9{color:#ff8080}.f10{color:#5f5}.f11{color:#ff5}.f12{color:#a3adff}.f13{color:#ff80ff}.f14{color:#5ff}.f15{color:#fff}
.c0{color:#000}.c1{color:#a00}.c2{color:#0a0}.c3{color:#a50}.c4{color:#00a}.c5{color:#a0a}.c6{color:#0aa}.c7{color:#aaa}
.c8{color:#555}.c9{color:#f55}.c10{color:#5f5}.c11{color:#ff5}.c12{color:#55f}.c13{color:#f5f}.c14{color:#5ff}.c15{color:#fff}
.b0{background:#000}.b1{background:#a00}.b2{background:#0a0}.b3{background:#a50}.b4{background:#00a}.b5{background:#a0a}.b6{background:#0aa}.b7{background:#aaa}
.b8{background:#555}.b9{background:#f55}.b10{background:#5f5}.b11{background:#ff5}.b12{background:#55f}.b13{background:#f5f}.b14{background:#5ff}.b15{background:#fff}
tr.note pre{margin:.2rem 0}
.area-total,.grand-total{font-weight:600;margin:.6rem .7rem}
.grand-total{margin-top:1.5rem}
.empty{color:var(--muted);font-style:italic}
.filter{position:sticky;top:0;z-index:1;display:flex;flex-wrap:wrap;align-items:center;gap:.4rem 1rem;margin-top:1rem;padding:.6rem 0;background:var(--bg);border-bottom:1px solid var(--line)}
.filter input[type=search]{font:inherit;width:min(26rem,100%);margin-left:.4rem;padding:.35rem .6rem;color:var(--fg);background:var(--bg);border:1px solid var(--muted);border-radius:.3rem}
.filter label{display:flex;align-items:center;flex:1 1 18rem;max-width:32rem;font-weight:600}
.filter label.only-new{flex:0 0 auto;gap:.4rem;cursor:pointer}
.filter input[type=checkbox]{width:1.1rem;height:1.1rem;margin:0;accent-color:var(--new)}
.status{color:var(--muted)}
footer{margin-top:3rem;padding-top:.6rem;border-top:1px solid var(--line);color:var(--muted);font-size:.85rem}
@media (max-width:40rem){
h1{font-size:1.4rem}
thead{position:absolute;width:1px;height:1px;overflow:hidden;clip:rect(0 0 0 0)}
table,tbody,tr,td{display:block}
colgroup{display:none}
tr.entry{display:grid;grid-template-columns:1fr auto auto;column-gap:.7rem;padding:.5rem .2rem;border-bottom:1px solid var(--line)}
tr.entry td{padding:0;border:0;background:none}
tr.missing{background:var(--missbg)}
td.name{font-weight:600}
td.offline{grid-column:span 2}
td.desc{grid-column:1/-1;width:auto;margin-top:.15rem}
thead.sorter{position:static;width:auto;height:auto;overflow:visible;clip:auto;display:block}
thead.sorter tr{display:flex;flex-wrap:wrap;gap:.2rem 1.2rem;padding:.3rem .2rem;border-bottom:1px solid var(--line);background:var(--head)}
thead.sorter th{padding:.2rem 0;border:0;background:none}
thead.sorter th:not([data-sort]){display:none}
.area-total,.grand-total{margin-left:0}
}
@media print{
.filter{display:none}
th button::after{content:none!important}
.rows{content-visibility:visible}
body{max-width:none;padding:0;font-size:9.5pt;color:#000;background:#fff}
a{color:inherit;text-decoration:none}
h2{break-after:avoid}
tr{break-inside:avoid}
th,tr.missing td,pre,span.new{background:none}
span.new{border:1px solid #000;color:#000}
pre{white-space:pre-wrap;border:1px solid #999}
}
)CSS";

// The script reads the page's markup: the name from a row's first cell, the description from its
// last, the new and missing classes, data-size and data-date on rows, data-sort on headings and
// data-files on main. Without any entry row it stops before adding anything. Typing restarts a
// timer of 50 ms, or 200 ms above 20000 rows, and then apply hides rows, showParts hides emptied
// tables and areas, and showStatus writes the counts. Lowercase row texts are built at the first
// typed query and kept, so later changes to cell text would not be found.
constexpr std::string_view kScript = R"JS(
(function () {
  "use strict";
  var main = document.querySelector("main");
  var rows = main ? Array.prototype.slice.call(main.querySelectorAll("tr.entry")) : [];
  if (rows.length === 0) return;
  var notes = main.querySelectorAll(".note, .area-total, .grand-total");
  var sections = main.querySelectorAll("section");
  var tables = main.querySelectorAll(".rows");
  var texts = null;
  var files = parseInt(main.getAttribute("data-files"), 10);
  if (!(files >= 0)) files = rows.length;
  var fresh = rows.map(function (row) { return row.classList.contains("new"); });
  var missing = rows.map(function (row) { return row.classList.contains("missing"); });
  var box = document.createElement("div");
  box.className = "filter";
  box.setAttribute("role", "search");
  var label = document.createElement("label");
  label.textContent = "Filter";
  var input = document.createElement("input");
  input.type = "search";
  input.placeholder = "name or description";
  input.autocomplete = "off";
  input.spellcheck = false;
  label.appendChild(input);
  box.appendChild(label);
  // The switch is there only when a file carries the new mark.
  var onlyNew = null;
  if (fresh.indexOf(true) !== -1) {
    var newLabel = document.createElement("label");
    newLabel.className = "only-new";
    onlyNew = document.createElement("input");
    onlyNew.type = "checkbox";
    newLabel.appendChild(onlyNew);
    newLabel.appendChild(document.createTextNode("New only"));
    box.appendChild(newLabel);
  }
  var status = document.createElement("span");
  status.className = "status";
  status.setAttribute("aria-live", "polite");
  box.appendChild(status);
  main.parentNode.insertBefore(box, main);
  function rowText(row) {
    return (row.cells[0].textContent + "\n" + row.cells[row.cells.length - 1].textContent).toLowerCase();
  }
  // "Showing X of Y files": Y is the header's count, which leaves out the
  // offline rows; they are told apart.
  function showStatus(shown, offline) {
    status.textContent = "Showing " + shown + " of " + files + (files === 1 ? " file" : " files") +
        (offline > 0 ? " and " + offline + " offline" : "");
  }
  function apply() {
    var query = input.value.trim().toLowerCase();
    var newOnly = onlyNew !== null && onlyNew.checked;
    var narrowed = query !== "" || newOnly;
    if (texts === null && query !== "") texts = rows.map(rowText);
    var shown = 0;
    var offline = 0;
    rows.forEach(function (row, i) {
      var hit = (query === "" || texts[i].indexOf(query) !== -1) && (!newOnly || fresh[i]);
      if (row.hidden === hit) row.hidden = !hit;
      if (hit && missing[i]) offline += 1;
      else if (hit) shown += 1;
    });
    Array.prototype.forEach.call(notes, function (note) { note.hidden = narrowed; });
    isNarrowed = narrowed;
    showParts();
    showStatus(shown, offline);
  }
  var isNarrowed = false;
  // Hides the tables and areas left without a row in view. The first table
  // of an area in view stays: its header holds the sorting buttons.
  function showParts() {
    Array.prototype.forEach.call(tables, function (table) {
      table.hidden = isNarrowed && table.querySelector("tr.entry:not([hidden])") === null &&
          !(table.previousElementSibling && table.previousElementSibling.localName === "h2");
    });
    Array.prototype.forEach.call(sections, function (section) {
      section.hidden = isNarrowed && section.querySelector("tr.entry:not([hidden])") === null;
    });
  }
  // Sorting: buttons in the header of each area's first table order the
  // area's rows by name, size or date, up, down, and back to the list's own
  // order. An area split into tables sorts as one: the rows are dealt out
  // again, as many to each table as it had. The copied lines between the
  // rows belong to the list's order and hide while another order shows.
  function compare(a, b) { return a < b ? -1 : a > b ? 1 : 0; }
  function upper(letters) { return letters.toUpperCase(); }
  // Only ASCII letters fold: the others keep their place as written.
  function fold(name) { return name.replace(/[a-z]+/g, upper); }
  // The list's order of an area's rows, and each row's place in it: taken at
  // the first sort, when nothing has moved yet.
  function prepare(area) {
    area.rows = Array.prototype.slice.call(area.section.querySelectorAll("tr.entry"));
    area.bodies = Array.prototype.map.call(area.parts, function (part) { return part.querySelector("tbody"); });
    area.original = area.bodies.map(function (body) { return Array.prototype.slice.call(body.children); });
    area.counts = area.original.map(function (children) {
      return children.filter(function (child) { return child.classList.contains("entry"); }).length;
    });
  }
  // The comparison of rows i and j by column, offline rows last, and the
  // ties left to the caller.
  function comparer(area, column) {
    var gone = area.rows.map(function (row) { return row.classList.contains("missing") ? 1 : 0; });
    if (column === "name") {
      var written = area.rows.map(function (row) { return row.cells[0].textContent; });
      var folded = written.map(fold);
      return function (i, j) {
        return gone[i] - gone[j] || compare(folded[i], folded[j]) || compare(written[i], written[j]);
      };
    }
    var keys = area.rows.map(function (row) { return row.getAttribute("data-" + column) || ""; });
    if (column === "date") {
      // YYYY-MM-DD, where the year may have a sign or more digits: a number.
      keys = keys.map(function (date) {
        return date === "" ? 0 : parseInt(date, 10) * 10000 + parseInt(date.slice(-5, -3), 10) * 100 +
            parseInt(date.slice(-2), 10);
      });
      return function (i, j) { return gone[i] - gone[j] || compare(keys[i], keys[j]); };
    }
    // The digits of a byte count, exact where a number would not be: the
    // longer is the larger.
    return function (i, j) {
      return gone[i] - gone[j] || keys[i].length - keys[j].length || compare(keys[i], keys[j]);
    };
  }
  // Both orders of a column, sorted once and kept: rows of equal keys stay
  // in the list's order either way, and offline rows stay last.
  function orders(area, column) {
    if (area.orders[column]) return area.orders[column];
    var cmp = comparer(area, column);
    var up = area.rows.map(function (row, i) { return i; });
    up.sort(function (i, j) { return cmp(i, j) || i - j; });
    var down = [];
    var offline = up.length;
    while (offline > 0 && area.rows[up[offline - 1]].classList.contains("missing")) offline -= 1;
    [[0, offline], [offline, up.length]].forEach(function (range) {
      var end = range[1];
      while (end > range[0]) {
        var start = end - 1;
        while (start > range[0] && cmp(up[start - 1], up[end - 1]) === 0) start -= 1;
        for (var k = start; k < end; k++) down.push(up[k]);
        end = start;
      }
    });
    area.orders[column] = {up: up, down: down};
    return area.orders[column];
  }
  // The rows leave the rendering while they move: the browser drops their
  // boxes at once, and builds again only those in view, instead of following
  // each move. The page keeps its place, which the shorter page had lost.
  function offstage(area, move) {
    var x = window.scrollX;
    var y = window.scrollY;
    area.bodies.forEach(function (body) { body.hidden = true; });
    void area.section.offsetHeight;
    move();
    area.bodies.forEach(function (body) { body.hidden = false; });
    if (window.scrollY !== y) window.scrollTo(x, y);
  }
  // Moves each row once, straight to its place.
  // A table's rows go in with one call each: far fewer steps into the page
  // than one per row.
  function place(area, order) {
    var at = 0;
    area.bodies.forEach(function (body, t) {
      var rows = new Array(area.counts[t]);
      for (var i = 0; i < rows.length; i++) rows[i] = area.rows[order[at++]];
      body.replaceChildren.apply(body, rows);
    });
  }
  function restore(area) {
    area.bodies.forEach(function (body, t) { body.replaceChildren.apply(body, area.original[t]); });
  }
  // Each use of a column's button: up, down, then the list's order again.
  function sortBy(area, column) {
    if (area.rows === null) prepare(area);
    if (area.column !== column) {
      area.column = column;
      area.down = false;
    } else if (!area.down) {
      area.down = true;
    } else {
      area.column = null;
    }
    var order = area.column === null ? null : area.down ? orders(area, column).down : orders(area, column).up;
    offstage(area, function () {
      if (order === null) restore(area);
      else place(area, order);
    });
    area.section.classList.toggle("sorted", area.column !== null);
    area.heads.forEach(function (head) {
      if (head.getAttribute("data-sort") === area.column) {
        head.setAttribute("aria-sort", area.down ? "descending" : "ascending");
      } else {
        head.removeAttribute("aria-sort");
      }
    });
    // The filter's tables in view follow the rows that moved.
    if (isNarrowed) showParts();
  }
  Array.prototype.forEach.call(sections, function (section) {
    var parts = section.querySelectorAll(".rows");
    if (parts.length === 0 || section.querySelector("tr.entry") === null) return;
    var area = {section: section, parts: parts, rows: null, orders: {}, column: null, down: false,
                heads: Array.prototype.slice.call(section.querySelectorAll("th[data-sort]"))};
    var first = parts[0].querySelector("thead");
    first.classList.add("sorter");
    Array.prototype.forEach.call(first.querySelectorAll("th[data-sort]"), function (head) {
      var button = document.createElement("button");
      button.type = "button";
      button.textContent = head.textContent;
      head.textContent = "";
      head.appendChild(button);
      var column = head.getAttribute("data-sort");
      button.addEventListener("click", function () { sortBy(area, column); });
    });
  });
  showStatus(rows.length - missing.filter(Boolean).length, missing.filter(Boolean).length);
  if (onlyNew !== null) onlyNew.addEventListener("change", apply);
  var timer = 0;
  input.addEventListener("input", function () {
    clearTimeout(timer);
    timer = setTimeout(apply, rows.length > 20000 ? 200 : 50);
  });
})();
)JS";

}  // namespace

// The view points at static text and stays valid for the whole run. The newline that opens the
// literal belongs to the text and so to its hash. Since the text is written straight into a style
// element, it must not hold that element's closing tag, which would end the style early.
std::string_view page_style() { return kStyle; }
// Sorting works on row indexes in the list's order. Sizes compare by digit count first, so 999
// comes before 1000 (3 digits against 4), which needs sizes without leading zeros. The date
// 2024-03-05 becomes the number 20240305. The descending order is built by walking the ascending
// one backwards in groups of equal keys: with keys A, A, B it goes from 0, 1, 2 to 2, 0, 1, so
// ties keep their order. place puts only entry rows back into the tables, and restore brings the
// notes back from area.original, which prepare must therefore save before the first move.
std::string_view page_script() { return kScript; }

// Both forms come from one conversion, so the time a reader sees and the one a program reads
// cannot disagree.
MadeTime made_time(std::int64_t seconds) {
  MadeTime made;
  // The call appends, and made.iso starts empty, so positions in it count from the start of the
  // date.
  text::append_utc_time(made.iso, seconds);
  // The cuts rely on a four-digit year: the date fills positions 0 to 9, the T is at 10, and hours
  // and minutes fill 11 to 15. From 2024-03-05T14:07:09Z this makes "2024-03-05 14:07 UTC"; the
  // seconds are cut off, not rounded.
  made.shown = made.iso.substr(0, 10) + " " + made.iso.substr(11, 5) + " UTC";
  return made;
}

// The header element and its totals paragraph are still open in the returned text, so the caller
// must write the totals and close both before the main content. title and heading go in as they
// stand: any '&' or '<' that is meant as text has to be escaped by the caller beforehand.
std::string page_top(std::string_view title, std::string_view heading, std::string_view style,
                     std::string_view script) {
  // The order matters here. The charset comes first because browsers look for it only near the
  // start of a document. The policy must precede the style element, since a policy given in a meta
  // element does not cover what stands before it. Its default of 'none' refuses images, fonts and
  // requests, so a feature that loads something needs its own directive here.
  std::string top =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src ";
  // The hash has to be taken from the very text written further down. A single changed byte, even
  // a space or line break, gives another hash, and the browser then ignores the whole style sheet.
  // Hashing the parameter instead of page_style() keeps the two in step for whatever style the
  // caller passes.
  top += csp_hash_source(style);
  // With an empty script the directive is left out, and scripts fall back to the 'none' of
  // default-src. Writing script-src without need would not help, as there is no text here whose
  // hash it could name.
  if (!script.empty()) {
    top += "; script-src ";
    top += csp_hash_source(script);
  }
  // base-uri and form-action do not fall back to default-src, so each has to be closed by name.
  // The quote after the second 'none' ends the policy attribute opened in the first literal; a
  // further directive must be added before it. TALVO_VERSION has to be a string literal, because
  // it is joined with its neighbours when the code is compiled.
  top += "; base-uri 'none'; form-action 'none'\">\n<meta name=\"generator\" content=\"TALVO " TALVO_VERSION "\">\n<title>";
  top += title;
  top += "</title>\n<style>";
  // Nothing may be put between the tags and the style, not even a line break for looks: browsers
  // hash all the text inside the element, so an added character would no longer match the hash
  // above.
  top += style;
  top += "</style>\n</head>\n<body>\n<header>\n<h1>";
  top += heading;
  // The paragraph's end tag is left to the caller, who knows the totals.
  top += "</h1>\n<p class=\"totals\">";
  return top;
}

// The caller must have closed its main element before this text, since the footer and the script
// come after it as parts of the body.
std::string page_bottom(const MadeTime& made, std::string_view script) {
  // The machine-readable form goes into the datetime attribute and the shorter one into the
  // visible text. Both are written unescaped, which suits made_time's output of digits,
  // punctuation and a few letters; a MadeTime filled in some other way must keep to such
  // characters.
  std::string bottom = "<footer>\n<p>Made by TALVO " TALVO_VERSION " on <time datetime=\"" + made.iso + "\">" +
                       made.shown + "</time>.</p>\n</footer>\n";
  // This is the same test as in page_top, so a page gets either both the hash and the script or
  // neither. The script stands at the end of the body because it looks for main as soon as it runs
  // and does not wait for a load event; placed in the head, it would find no rows and stop.
  if (!script.empty()) {
    bottom += "<script>";
    // As with the style, the text goes in without added line breaks so that it still matches its
    // hash, and it must not contain the closing tag of a script element, which would end it there.
    bottom += script;
    bottom += "</script>\n";
  }
  // These tags close the body and document elements that page_top opened, so the two functions
  // have to be changed together.
  bottom += "</body>\n</html>\n";
  return bottom;
}

}  // namespace talvo::listing::html
