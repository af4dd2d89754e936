#!/usr/bin/env bash
# Checks of the Debian package, one step per CTest test:
#
#   check_package.sh build         WORK CPACKCONFIG   cpack builds the package into WORK/deb and
#                                                     unpacks it into WORK/root (dpkg -x)
#   check_package.sh contents      WORK VERSION       file name, control fields, listed files
#   check_package.sh desktop_entry WORK VERSION       desktop-file-validate, and the entry, the
#                                                     MIME type and the icon agree
#   check_package.sh manpages      WORK VERSION       man --warnings renders each page cleanly
#   check_package.sh docs          WORK VERSION       the copyright file (DEP-5) and the changelog
#   check_package.sh hardening     WORK               the programs: PIE, RELRO and bind-now, stack
#                                                     protector, no symbols and no .comment
#   check_package.sh lintian       WORK               lintian finds no error or warning, nor any
#                                                     of the hardening or stripping tags it shows
#                                                     with --pedantic
#   check_package.sh programs      WORK VERSION       the unpacked programs run: --version and a
#                                                     conversion of a generated log
#   check_package.sh mime          WORK QTPROBE       logs and R scripts typed by GLib, Qt and
#                                                     File::MimeInfo with the package's MIME type
#
# Every step after build reads the package that build left in WORK.
set -euo pipefail

step=${1:?step}
work=${2:?work folder}
arg=${3:-}
root=$work/root
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$step: $failures check(s) failed" >&2
    exit 1
  fi
  echo "$step: all checks passed"
}

# The one package that build made.
package_file() {
  local debs=("$work"/deb/ventorel_*.deb)
  if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    echo "FAIL: expected one ventorel_*.deb in $work/deb, found: ${debs[*]}" >&2
    exit 1
  fi
  echo "${debs[0]}"
}

programs=(ventorel ventorel-export ventorel-flightgen)
pngs=(16 32 48 64 128 256)

step_build() {
  local config=${arg:?CPackConfig.cmake}
  rm -rf "$work"
  mkdir -p "$work/deb"
  if ! cpack --config "$config" -B "$work/deb" > "$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    fail "cpack failed"
    finish
  fi
  local deb
  deb=$(package_file)
  dpkg-deb -x "$deb" "$root"
  echo "built and unpacked $(basename "$deb")"
}

# The width and height stored in a PNG's header, as "WxH".
png_size() {
  local hex
  hex=$(od -An -tx1 -j16 -N8 "$1" | tr -d ' \n')
  echo "$((16#${hex:0:8}))x$((16#${hex:8:8}))"
}

step_contents() {
  local version=${arg:?version} deb listing
  deb=$(package_file)
  local want_name
  want_name="ventorel_${version}_$(dpkg --print-architecture).deb"
  [ "$(basename "$deb")" = "$want_name" ] || fail "package file is $(basename "$deb"), expected $want_name"

  # Control fields: name and version from the project, the description, and the dependencies
  # that dpkg-shlibdeps found in the programs (Qt, libzip, the C++ runtime).
  local field want
  while read -r field want; do
    local got
    got=$(dpkg-deb -f "$deb" "$field")
    case "$want" in
      '*') [ -n "$got" ] || fail "control field $field is missing" ;;
      '~'*) [[ "$got" == *"${want#\~}"* ]] || fail "control field $field lacks ${want#\~}: $got" ;;
      *) [ "$got" = "$want" ] || fail "control field $field is '$got', expected '$want'" ;;
    esac
  done <<EOF
Package ventorel
Version $version
Maintainer *
Section *
Homepage *
Description *
Depends ~libqt6widgets6
Depends ~libzip
Depends ~libstdc++6
EOF

  listing=$(dpkg-deb -c "$deb")
  # mode and path of every file the package must hold
  local expected=()
  for p in "${programs[@]}"; do
    expected+=("-rwxr-xr-x ./usr/bin/$p")
    expected+=("-rw-r--r-- ./usr/share/man/man1/$p.1.gz")
  done
  expected+=("-rw-r--r-- ./usr/share/doc/ventorel/copyright")
  expected+=("-rw-r--r-- ./usr/share/doc/ventorel/changelog.gz")
  expected+=("-rw-r--r-- ./usr/share/applications/ventorel.desktop")
  expected+=("-rw-r--r-- ./usr/share/mime/packages/ventorel.xml")
  expected+=("-rw-r--r-- ./usr/share/icons/hicolor/scalable/apps/ventorel.svg")
  for size in "${pngs[@]}"; do
    expected+=("-rw-r--r-- ./usr/share/icons/hicolor/${size}x${size}/apps/ventorel.png")
  done
  local entry mode path
  for entry in "${expected[@]}"; do
    mode=${entry%% *}
    path=${entry#* }
    if ! awk -v mode="$mode" -v path="$path" '$1 == mode && $2 == "root/root" && $NF == path { found = 1 }
                                             END { exit !found }' <<<"$listing"; then
      fail "the package lacks $path (mode $mode, owner root/root)"
    fi
  done
  # Everything lies under /usr, nothing under /usr/local or outside.
  local stray
  stray=$(awk '$NF !~ /^\.\/usr\// || $NF ~ /^\.\/usr\/local\//' <<<"$listing")
  [ -z "$stray" ] || fail "files outside /usr: $stray"

  # Each PNG holds the size its folder names.
  for size in "${pngs[@]}"; do
    local png=$root/usr/share/icons/hicolor/${size}x${size}/apps/ventorel.png
    [ -f "$png" ] || continue
    [ "$(png_size "$png")" = "${size}x${size}" ] || fail "$png is $(png_size "$png"), expected ${size}x${size}"
  done
  # The programs carry no run path into the build tree and find every library they need.
  for p in "${programs[@]}"; do
    local bin=$root/usr/bin/$p
    [ -f "$bin" ] || continue
    if readelf -d "$bin" | grep -E 'RPATH|RUNPATH'; then fail "$p has a run path"; fi
    if ldd "$bin" | grep 'not found'; then fail "$p misses libraries"; fi
  done
  finish
}

step_desktop_entry() {
  local entry=$root/usr/share/applications/ventorel.desktop
  local xml=$root/usr/share/mime/packages/ventorel.xml
  [ -f "$entry" ] || { fail "no desktop entry"; finish; }
  local report
  report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate failed"
  [ -z "$report" ] || fail "desktop-file-validate reports: $report"

  value() { sed -n "s/^$1=//p" "$entry"; }
  # Exec starts the packaged window program with the one file it is given.
  [ "$(value Exec)" = "ventorel %f" ] || fail "Exec is '$(value Exec)', expected 'ventorel %f'"
  [ -x "$root/usr/bin/$(value TryExec)" ] || fail "TryExec '$(value TryExec)' is not a packaged program"
  # The icon it names is installed in every size.
  local icon
  icon=$(value Icon)
  [ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon named '$icon'"
  for size in "${pngs[@]}"; do
    [ -f "$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png" ] || fail "no ${size}px icon named '$icon'"
  done
  # It opens the type that the package's MIME XML defines.
  local type
  type=$(xmllint --xpath 'string(//*[local-name()="mime-type"]/@type)' "$xml")
  [ -n "$type" ] || fail "the MIME XML defines no type"
  [ "$(value MimeType)" = "$type;" ] || fail "MimeType is '$(value MimeType)', expected '$type;'"
  finish
}

step_manpages() {
  local version=${arg:?version} others p q page text err
  for p in "${programs[@]}"; do
    page=$root/usr/share/man/man1/$p.1.gz
    [ -f "$page" ] || { fail "no manual page $p.1.gz"; continue; }
    err=$work/man-$p.err
    if ! text=$(MANWIDTH=80 MANPAGER=cat man --warnings -l "$page" 2>"$err"); then
      fail "man cannot render $p.1: $(cat "$err")"
      continue
    fi
    [ ! -s "$err" ] || fail "man warns about $p.1: $(cat "$err")"
    local section
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS 'EXIT STATUS' EXAMPLES 'SEE ALSO'; do
      grep -qx "$section" <<<"$text" || fail "$p.1 has no $section section"
    done
    grep -qF "$p $version" <<<"$text" || fail "$p.1 does not give the version text '$p $version'"
    if grep -q '@[A-Z_]*@' <<<"$text"; then fail "$p.1 keeps a placeholder"; fi
    others=$(sed -n '/^SEE ALSO$/,$p' <<<"$text")
    for q in "${programs[@]}"; do
      [ "$q" = "$p" ] || grep -qF "$q(1)" <<<"$others" || fail "$p.1 does not refer to $q(1)"
    done
  done
  grep -qx 'FILES' <<<"$(MANWIDTH=80 MANPAGER=cat man -l "$root/usr/share/man/man1/ventorel.1.gz" 2>/dev/null)" ||
    fail "ventorel.1 has no FILES section (the settings file)"
  finish
}

step_docs() {
  local version=${arg:?version} doc=$root/usr/share/doc/ventorel
  local copyright=$doc/copyright changelog=$doc/changelog.gz
  # The machine-readable form: its format line, a paragraph for every file, and a licence
  # text for each licence a paragraph names.
  if [ -f "$copyright" ]; then
    [ "$(head -n 1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
      fail "copyright does not start with the DEP-5 format line"
    grep -qx 'Files: \*' "$copyright" || fail "copyright has no paragraph for every file (Files: *)"
    local license
    while read -r license; do
      awk -v want="License: $license" 'prev == want && /^ / { ok = 1 } { prev = $0 } END { exit !ok }' \
        "$copyright" || fail "copyright names the licence '$license' without its text"
    done < <(sed -n 's/^License: //p' "$copyright" | tr -s ' ' '\n' | grep -vx 'and' | sort -u)
    grep -qF /usr/share/common-licenses/GPL-3 "$copyright" || fail "copyright does not point to the GPL-3 text"
  else
    fail "no $copyright"
  fi
  if [ -f "$changelog" ]; then
    # gzip -n: no file name and no time in the header (flags byte 0, time bytes 0).
    [ "$(od -An -tx1 -j3 -N5 "$changelog" | tr -d ' \n')" = 0000000000 ] ||
      fail "changelog.gz carries a file name or a time stamp (gzip -n)"
    local text=$work/changelog
    gzip -dc "$changelog" > "$text" || fail "changelog.gz does not decompress"
    local latest
    latest=$(dpkg-parsechangelog -l "$text" -S Version 2>&1) || fail "dpkg-parsechangelog cannot read the changelog: $latest"
    [ "$latest" = "$version" ] || fail "the changelog's latest version is '$latest', the package's $version"
  else
    fail "no $changelog"
  fi
  finish
}

# What dpkg-buildflags' hardening gives, read back from each program as packaged.
step_hardening() {
  local p bin headers symbols
  for p in "${programs[@]}"; do
    bin=$root/usr/bin/$p
    [ -f "$bin" ] || { fail "no $p"; continue; }
    headers=$(readelf --wide --file-header --program-headers --dynamic --section-headers "$bin")
    grep -q 'Type: *DYN' <<<"$headers" && grep -q 'FLAGS_1.*PIE' <<<"$headers" ||
      fail "$p is not a position-independent executable"
    grep -q 'GNU_RELRO' <<<"$headers" || fail "$p has no RELRO segment"
    grep -Eq '\(FLAGS\).*BIND_NOW|FLAGS_1.*NOW' <<<"$headers" || fail "$p is not linked with bind-now"
    # Read whole before grep: grep -q would end readelf early, and pipefail count that a failure.
    symbols=$(readelf --wide --dyn-syms "$bin")
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "$p has no stack protector"
    if grep -q ' \.comment ' <<<"$headers"; then fail "$p keeps a .comment section"; fi
    if grep -q ' \.symtab ' <<<"$headers"; then fail "$p is not stripped"; fi
  done
  finish
}

# Errors and warnings fail; the hardening and stripping tags are below that level (shown with
# --pedantic), so they are looked for by name.
step_lintian() {
  if ! command -v lintian > /dev/null; then
    echo "lintian is not installed: skipped"
    exit 77
  fi
  local deb report status=0
  deb=$(package_file)
  report=$(lintian --fail-on error,warning --pedantic --display-info "$deb" 2>&1) || status=$?
  [ -z "$report" ] || echo "$report"
  [ "$status" -eq 0 ] || fail "lintian exited with $status"
  local tag
  for tag in hardening-no-bindnow hardening-no-fortify-functions hardening-no-pie hardening-no-relro \
             binary-has-unneeded-section unstripped-binary-or-object no-copyright-file no-changelog; do
    if grep -q ": $tag" <<<"$report"; then fail "lintian reports $tag"; fi
  done
  finish
}

step_programs() {
  local version=${arg:?version} bin=$root/usr/bin run=$work/run p out
  rm -rf "$run"
  mkdir -p "$run"
  # Without any display: --version must not start the window system.
  for p in "${programs[@]}"; do
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$bin/$p" --version 2>&1) ||
      fail "$p --version exited with $?: $(head -n 1 <<<"$out")"
    [ "$out" = "$p $version" ] || fail "$p --version printed '$(head -n 1 <<<"$out")', expected '$p $version'"
  done
  # A conversion with the unpacked programs only. The reports carry the time of their making:
  # SOURCE_DATE_EPOCH fixes it (2024-06-15 08:30:00 UTC), so that two conversions compare byte
  # for byte whatever second each one runs in.
  export SOURCE_DATE_EPOCH=1718440200
  if ! out=$(timeout 60 "$bin/ventorel-flightgen" "$run/flight.r" 2>&1); then
    fail "ventorel-flightgen failed: $out"
    finish
  fi
  timeout 120 "$bin/ventorel-export" "$run/flight.r" "$run/flight.xml" "$run/flight.ods" "$run/flight.kml" ||
    fail "ventorel-export failed with $?"
  grep -qF '<Created>2024-06-15T08:30:00Z</Created>' "$run/flight.xml" ||
    fail "flight.xml does not carry SOURCE_DATE_EPOCH as its creation time"
  timeout 120 "$bin/ventorel-export" "$run/flight.r" "$run/again.ods" || fail "ventorel-export failed with $?"
  cmp -s "$run/flight.ods" "$run/again.ods" || fail "two conversions to .ods wrote different files"
  local f
  for f in flight.xml flight.ods flight.kml; do
    [ -s "$run/$f" ] || fail "$f was not written"
  done
  [ "$(head -c 5 "$run/flight.xml" 2>/dev/null)" = "<?xml" ] || fail "flight.xml is no XML document"
  [ "$(head -c 2 "$run/flight.ods" 2>/dev/null)" = "PK" ] || fail "flight.ods is no ZIP package"
  grep -q '<kml' "$run/flight.kml" 2>/dev/null || fail "flight.kml is no KML document"
  # The window program's own conversion writes the same report.
  env -u DISPLAY -u WAYLAND_DISPLAY timeout 120 "$bin/ventorel" "$run/flight.r" "$run/window.xml" ||
    fail "ventorel LOG OUT failed with $?"
  cmp -s "$run/flight.xml" "$run/window.xml" || fail "ventorel and ventorel-export wrote different reports"
  finish
}

# R types as the programs that work with R install them: one case-sensitive and subclassing
# text/plain, one case-insensitive and standing alone.
r_type_xml() {
  case "$1" in
    cs) cat <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="text/x-r">
    <comment>R script</comment>
    <sub-class-of type="text/plain"/>
    <glob pattern="*.R" case-sensitive="true"/>
    <glob pattern="*.r" case-sensitive="true"/>
  </mime-type>
</mime-info>
EOF
    ;;
    ci) cat <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="text/x-r-source">
    <comment>R script</comment>
    <glob pattern="*.R"/>
    <glob pattern="*.r"/>
  </mime-type>
</mime-info>
EOF
    ;;
  esac
}

step_mime() {
  local probe=$arg xml=$root/usr/share/mime/packages/ventorel.xml mime=$work/mime
  if ! command -v update-mime-database > /dev/null; then
    echo "update-mime-database (shared-mime-info) is not installed: skipped"
    exit 77
  fi
  local tools=()
  command -v gio > /dev/null && tools+=(gio) || echo "gio (libglib2.0-bin) is not installed: GLib not checked"
  [ -x "$probe" ] && tools+=(qt) || echo "no Qt probe: Qt not checked"
  command -v mimetype > /dev/null && tools+=(mimeinfo) ||
    echo "mimetype (libfile-mimeinfo-perl) is not installed: File::MimeInfo not checked"
  [ ${#tools[@]} -gt 0 ] || { echo "no MIME reader installed: skipped"; exit 77; }

  rm -rf "$mime"
  mkdir -p "$mime/files" "$mime/base/mime/packages"
  # The base types (text/plain and the rest) alone, without what else this machine installed.
  cp /usr/share/mime/packages/freedesktop.org.xml "$mime/base/mime/packages/"
  update-mime-database "$mime/base/mime" 2> /dev/null

  local files=$mime/files
  "$root/usr/bin/ventorel-flightgen" --records 200 "$files/flight.r"
  cp "$files/flight.r" "$files/FLIGHT.R"
  # One block of a version 1 log: tag 1, 17 records (zeros here), filler.
  { printf '\001\021'; head -c 510 /dev/zero; } > "$files/v1block.r"
  printf 'heights <- read.csv("flight.csv")\nplot(heights$time, heights$altitude, type = "l")\n' > "$files/script.r"
  cp "$files/script.r" "$files/script.R"
  printf '#!/usr/bin/env Rscript\nsummary(c(1, 2, 3))\n' > "$files/run.r"

  local ours
  ours=$(xmllint --xpath 'string(//*[local-name()="mime-type"]/@type)' "$xml")

  type_of() {  # tool, data home, file
    case "$1" in
      gio) XDG_DATA_HOME=$2 XDG_DATA_DIRS=$mime/base GIO_USE_VFS=local gio info -a standard::content-type "$3" |
             sed -n 's/^ *standard::content-type: //p' ;;
      qt) XDG_DATA_HOME=$2 XDG_DATA_DIRS=$mime/base "$probe" "$3" | sed 's/^.* //' ;;
      mimeinfo) XDG_DATA_HOME=$2 XDG_DATA_DIRS=$mime/base mimetype --brief "$3" ;;
    esac
  }

  # tool, R type variant (none, cs, ci), file, expected type (ours, or R for the variant's type).
  # Logs are ours wherever the reader settles a clash of globs by content; R scripts keep the R
  # type wherever one is installed (File::MimeInfo settles clashes by the order of its globs,
  # so only its logs are checked). Qt 6.4 against a case-insensitive R type sees R's glob alone:
  # there only the scripts are checked.
  local tool variant file expected home got want
  while read -r tool variant file expected; do
    [[ " ${tools[*]} " == *" $tool "* ]] || continue
    home=$mime/$variant
    if [ ! -d "$home" ]; then
      mkdir -p "$home/mime/packages" "$home/applications"
      cp "$xml" "$home/mime/packages/ventorel.xml"
      [ "$variant" = none ] || r_type_xml "$variant" > "$home/mime/packages/r.xml"
      update-mime-database "$home/mime" 2> /dev/null
    fi
    case "$expected" in
      ours) want=$ours ;;
      R) want=$(r_type_xml "$variant" | sed -n 's/.*mime-type type="\([^"]*\)".*/\1/p') ;;
    esac
    got=$(type_of "$tool" "$home" "$files/$file")
    [ "$got" = "$want" ] || fail "$tool, R type $variant: $file is '$got', expected '$want'"
  done <<'EOF'
gio none flight.r ours
gio none FLIGHT.R ours
gio none v1block.r ours
gio cs flight.r ours
gio cs FLIGHT.R ours
gio cs v1block.r ours
gio cs script.r R
gio cs script.R R
gio cs run.r R
gio ci flight.r ours
gio ci FLIGHT.R ours
gio ci v1block.r ours
gio ci script.r R
gio ci script.R R
gio ci run.r R
qt none flight.r ours
qt none FLIGHT.R ours
qt cs flight.r ours
qt cs FLIGHT.R ours
qt cs v1block.r ours
qt cs script.r R
qt cs script.R R
qt ci script.r R
qt ci script.R R
mimeinfo none flight.r ours
mimeinfo cs flight.r ours
mimeinfo cs FLIGHT.R ours
mimeinfo ci flight.r ours
mimeinfo ci v1block.r ours
EOF

  # A file manager offers Ventorel for a log: with the desktop entry registered as the
  # desktop-file-utils trigger does it (update-desktop-database), GLib lists it for our type.
  if [[ " ${tools[*]} " == *" gio "* ]] && command -v update-desktop-database > /dev/null; then
    local home=$mime/none
    cp "$root/usr/share/applications/ventorel.desktop" "$home/applications/"
    update-desktop-database "$home/applications"
    local apps
    apps=$(PATH="$root/usr/bin:$PATH" XDG_DATA_HOME=$home XDG_DATA_DIRS=$mime/base GIO_USE_VFS=local \
           gio mime "$ours" 2>&1)
    grep -q "^Default application for .*: ventorel.desktop$" <<<"$apps" ||
      fail "GLib does not offer ventorel.desktop for $ours: $apps"
  fi
  echo "checked with: ${tools[*]}"
  finish
}

case "$step" in
  build) step_build ;;
  contents) step_contents ;;
  desktop_entry) step_desktop_entry ;;
  manpages) step_manpages ;;
  docs) step_docs ;;
  hardening) step_hardening ;;
  lintian) step_lintian ;;
  programs) step_programs ;;
  mime) step_mime ;;
  *) echo "check_package.sh: unknown step '$step'" >&2; exit 2 ;;
esac
