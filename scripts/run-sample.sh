#!/usr/bin/env bash
# Generates a sample flight, converts it to every output format and prints its summary.
set -euo pipefail
build=${1:-build}
out=${2:-out}
mkdir -p "$out"
"$build/ventorel-flightgen" --force --records 2400 --seed 7 "$out/sample-flight.r"
echo "Sample flight: $out/sample-flight.r"
"$build/ventorel-export" "$out/sample-flight.r" "$out/sample-flight.xml" "$out/sample-flight.ods" \
  "$out/sample-flight.kml" "$out/sample-flight.gpx" "$out/sample-flight.csv" "$out/sample-flight.html"
echo "Report (Excel 2003 XML): $out/sample-flight.xml"
echo "Report (OpenDocument):   $out/sample-flight.ods"
echo "Flight path (KML):       $out/sample-flight.kml"
echo "Track (GPX):             $out/sample-flight.gpx"
echo "Records (CSV):           $out/sample-flight.csv"
echo "Flight page (HTML):      $out/sample-flight.html"
echo
"$build/ventorel-export" --summary "$out/sample-flight.r"
