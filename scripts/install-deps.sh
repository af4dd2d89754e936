#!/usr/bin/env bash
# Installs, without questions and only when missing, the Debian packages a task needs:
#
#   bash scripts/install-deps.sh run     the build: compilers, CMake, Qt, QCustomPlot, libzip, ISA-L
#   bash scripts/install-deps.sh test    run's packages, the test frameworks and the programs the
#                                        interop and packaging tests open our files with (Chromium
#                                        and its driver for the flight page)
#   bash scripts/install-deps.sh bench   run's packages, Google Benchmark, the libraries measured
#                                        beside ours, Kst with Xvfb and xdotool for the
#                                        whole-process benchmark, Chromium for the flight page in a
#                                        browser
#   bash scripts/install-deps.sh fuzz    run's packages, clang and its libFuzzer runtime
#
# Several sets may be named at once; no argument means every set but fuzz. Quick when everything
# is present.
set -euo pipefail

run_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libqcustomplot-dev
  libzip-dev libisal-dev zlib1g-dev
  libcli11-dev nlohmann-json3-dev
)
test_packages=(
  libgtest-dev libgmock-dev
  libxml2-dev libxml2-utils
  libreoffice-calc-nogui gnumeric gdal-bin gpsbabel
  xvfb xauth
  dpkg-dev desktop-file-utils man-db shared-mime-info libglib2.0-bin libfile-mimeinfo-perl lintian
  locales
  chromium chromium-driver python3-selenium poppler-utils python3-html5lib
)
# A locale whose decimal separator is a comma: the tests check that no number text follows it.
test_locale=de_DE.UTF-8
bench_packages=(
  libbenchmark-dev libxml2-dev libxlsxwriter-dev libdeflate-dev
  libreoffice-calc-nogui
  kst xvfb xdotool
  chromium chromium-driver python3-selenium
)
fuzz_packages=(clang libclang-rt-14-dev libxml2-dev)

sets=("$@")
[ ${#sets[@]} -eq 0 ] && sets=(run test bench)

packages=("${run_packages[@]}")
want_locale=0
for set in "${sets[@]}"; do
  case "$set" in
    run) ;;
    test) packages+=("${test_packages[@]}"); want_locale=1 ;;
    bench) packages+=("${bench_packages[@]}") ;;
    fuzz) packages+=("${fuzz_packages[@]}") ;;
    *) echo "install-deps.sh: unknown set '$set' (run, test, bench, fuzz)" >&2; exit 2 ;;
  esac
done

missing=()
for p in $(printf '%s\n' "${packages[@]}" | sort -u); do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done

sudo_cmd=()
if [ "$(id -u)" != 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# locale -a spells it de_DE.utf8.
if [ "$want_locale" = 1 ] && ! locale -a 2>/dev/null | grep -qix "${test_locale/UTF-8/utf8}"; then
  echo "Generating the locale $test_locale"
  "${sudo_cmd[@]}" sed -i "s/^# *\(${test_locale} UTF-8\)/\1/" /etc/locale.gen
  grep -q "^${test_locale} UTF-8" /etc/locale.gen || echo "${test_locale} UTF-8" | "${sudo_cmd[@]}" tee -a /etc/locale.gen > /dev/null
  "${sudo_cmd[@]}" locale-gen > /dev/null
fi
