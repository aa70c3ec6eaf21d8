#include "listing/html_page_assets.h"

namespace talvo::listing::html {

namespace {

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
.rows+.rows thead{position:absolute;width:1px;height:1px;overflow:hidden;clip:rect(0 0 0 0)}
table{border-collapse:collapse;width:100%;table-layout:fixed;font-variant-numeric:tabular-nums}
col.name{width:9.5rem}
col.size{width:6.5rem}
col.date{width:10rem}
th,td{padding:.35rem .7rem;text-align:left;vertical-align:top;border-bottom:1px solid var(--line)}
th{background:var(--head);font-size:.78rem;font-weight:600;text-transform:uppercase;letter-spacing:.05em;color:var(--muted)}
td.name{font-family:ui-monospace,"Cascadia Mono","DejaVu Sans Mono",Menlo,Consolas,monospace;font-size:.93em;overflow-wrap:anywhere}
th.size,td.size{text-align:right;white-space:nowrap}
td.date{white-space:nowrap}
td.desc{font:.9em/1.35 var(--mono);white-space:pre-wrap;overflow-wrap:anywhere}
span.new{display:inline-block;margin-left:.4rem;padding:0 .35rem;border-radius:.25rem;background:var(--newbg);color:var(--new);font-size:.75em;font-weight:700;letter-spacing:.05em;text-transform:uppercase}
tr.entry:hover td{background:var(--head)}
tr.missing td{background:var(--missbg)}
td.offline{color:var(--miss);font-weight:600;text-align:center;white-space:nowrap}
pre{font:13px/1.35 var(--mono);white-space:pre-wrap;overflow-wrap:anywhere;margin:.8rem 0;padding:.5rem .8rem;background:var(--head);border-radius:.3rem;max-width:100%}
tr.note td{padding:.2rem 0;border:0}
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
.area-total,.grand-total{margin-left:0}
}
@media print{
.filter{display:none}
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
    Array.prototype.forEach.call(tables, function (table) {
      table.hidden = narrowed && table.querySelector("tr.entry:not([hidden])") === null;
    });
    Array.prototype.forEach.call(sections, function (section) {
      section.hidden = narrowed && section.querySelector("tr.entry:not([hidden])") === null;
    });
    showStatus(shown, offline);
  }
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

std::string_view page_style() { return kStyle; }
std::string_view page_script() { return kScript; }

}  // namespace talvo::listing::html
