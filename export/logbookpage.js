// The logbook's sorting: a column heading's button sorts the rows by that column's values (the
// cells' data-v, numbers or texts), ascending first, then descending; rows without a value go last
// either way, and equal values keep the order the logbook was written in.
(function () {
  "use strict";
  var table = document.getElementById("logbook");
  if (!table) return;
  var body = table.tBodies[0];
  var headings = Array.prototype.slice.call(table.tHead.rows[0].cells);

  function sortBy(column, ascending) {
    var numeric = headings[column].getAttribute("data-type") === "number";
    var rows = Array.prototype.slice.call(body.rows).map(function (row) {
      var cell = row.cells[column], value = cell.hasAttribute("data-v") ? cell.getAttribute("data-v") : null;
      return {row: row, order: Number(row.getAttribute("data-i")), value: numeric && value !== null ? Number(value) : value};
    });
    rows.sort(function (a, b) {
      if (a.value === null || b.value === null) {
        if (a.value !== b.value) return a.value === null ? 1 : -1;
      } else if (a.value !== b.value) {
        return (a.value < b.value ? -1 : 1) * (ascending ? 1 : -1);
      }
      return a.order - b.order;
    });
    rows.forEach(function (entry) { body.appendChild(entry.row); });
    headings.forEach(function (heading, i) {
      if (i === column) heading.setAttribute("aria-sort", ascending ? "ascending" : "descending");
      else heading.removeAttribute("aria-sort");
    });
  }

  headings.forEach(function (heading, column) {
    heading.querySelector("button").addEventListener("click", function () {
      sortBy(column, heading.getAttribute("aria-sort") !== "ascending");
    });
  });
})();
