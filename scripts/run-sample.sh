#!/usr/bin/env bash
# Generates a sample flight and reads it back with the command-line conversion.
set -euo pipefail
build=${1:-build}
out=${2:-out}
mkdir -p "$out"
"$build/ventorel-flightgen" --records 2400 --seed 7 "$out/sample-flight.r"
echo "Sample flight: $out/sample-flight.r"
if [ -x "$build/ventorel-export" ]; then
  "$build/ventorel-export" "$out/sample-flight.r" "$out/sample-flight.xml" "$out/sample-flight.ods" "$out/sample-flight.kml"
  echo "Report (Excel 2003 XML): $out/sample-flight.xml"
  echo "Report (OpenDocument):   $out/sample-flight.ods"
  echo "Flight path (KML):       $out/sample-flight.kml"
fi
