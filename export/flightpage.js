// The flight page's cursor: the pointer over a chart, over the path or a chosen event puts one
// moment of the flight under a line through every chart, its values beside the charts' titles and
// its point on the path. The data comes from the page's "flight-data" block (one entry a column).
(function () {
  "use strict";
  var data = JSON.parse(document.getElementById("flight-data").textContent);
  var n = data.n, columns = data.c, width = data.w, span = Math.max(n - 1, 1);
  if (!columns) return;
  var charts = Array.prototype.slice.call(document.querySelectorAll(".chart"));
  var cursors = charts.map(function (chart) { return chart.querySelector(".cursor"); });
  var outputs = charts.map(function (chart) { return chart.querySelector("output"); });
  var readout = document.getElementById("readout");
  var pathView = document.getElementById("path-view");
  var pathCursor = pathView ? Array.prototype.slice.call(pathView.querySelectorAll(".path-cursor")) : [];
  var chosen = null;

  function first(column) { return Math.floor(n * column / columns); }
  function columnOf(record) { return Math.min(columns - 1, Math.max(0, Math.ceil((record + 1) * columns / n) - 1)); }
  function two(value) { return (value < 10 ? "0" : "") + value; }
  function elapsed(seconds) {
    var s = Math.round(seconds);
    if (data.h) return Math.floor(s / 3600) + ":" + two(Math.floor(s / 60) % 60) + ":" + two(s % 60);
    return Math.floor(s / 60) + ":" + two(s % 60);
  }
  function metres(decimetres) { return (Math.abs(decimetres) / 10).toFixed(1) + " m"; }
  function valueText(series, column) {
    var text = (series.v[column] / series.d).toFixed(series.d === 1 ? 0 : 1);
    if (/^-0\.?0*$/.test(text)) text = text.slice(1);
    return series.u ? text + " " + series.u : text;
  }

  function show(column) {
    var record = first(column), x = String(record * width / span);
    cursors.forEach(function (line) {
      line.setAttribute("x1", x);
      line.setAttribute("x2", x);
      line.removeAttribute("visibility");
    });
    data.s.forEach(function (series, i) { outputs[i].textContent = valueText(series, column); });
    var east = data.x[column], south = data.y[column];
    var where = "no position";
    pathCursor.forEach(function (mark) {
      if (east === null) {
        mark.setAttribute("visibility", "hidden");
      } else {
        mark.setAttribute("d", "M" + east + " " + south + "h0");
        mark.removeAttribute("visibility");
      }
    });
    if (east !== null) {
      where = metres(east) + (east < 0 ? " west, " : " east, ") + metres(south) + (south > 0 ? " south" : " north") +
        " of home";
    }
    readout.textContent = elapsed(record / 2) + " \u00b7 record " + record + " \u00b7 " + where;
  }

  charts.forEach(function (chart) {
    var plot = chart.querySelector(".plot");
    plot.addEventListener("pointermove", function (event) {
      var box = plot.getBoundingClientRect();
      var fraction = Math.min(1, Math.max(0, (event.clientX - box.left) / box.width));
      show(columnOf(Math.round(fraction * span)));
    });
  });

  if (pathView) {
    pathView.addEventListener("pointermove", function (event) {
      var matrix = pathView.getScreenCTM();
      if (!matrix) return;
      var point = new DOMPoint(event.clientX, event.clientY).matrixTransform(matrix.inverse());
      var best = -1, bestDistance = Infinity;
      for (var c = 0; c < columns; ++c) {
        if (data.x[c] === null) continue;
        var dx = data.x[c] - point.x, dy = data.y[c] - point.y, distance = dx * dx + dy * dy;
        if (distance < bestDistance) {
          best = c;
          bestDistance = distance;
        }
      }
      if (best >= 0) show(best);
    });
  }

  var list = document.getElementById("event-list");
  if (list) {
    list.addEventListener("click", function (event) {
      var item = event.target.closest("li[data-r]");
      if (!item) return;
      if (chosen) chosen.classList.remove("chosen");
      chosen = item;
      item.classList.add("chosen");
      show(columnOf(Number(item.getAttribute("data-r"))));
    });
  }
})();
