#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the programs need, and nothing else.
# Both `make test` and `make run` call this first; on a machine that already has everything it
# only checks and returns. Keep the list here and nowhere else.
#
# With the argument "fuzz" (make fuzz) it also installs clang and libFuzzer's runtime, which
# only the fuzz build needs, so that the usual builds and CI do not pay for them.
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake ninja-build pkg-config ccache
  # the linker of every tree (see CMakeLists.txt)
  mold
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # toolbox drawing: regions, text, fonts, pictures as PNG
  libpixman-1-dev libfreetype-dev fonts-dejavu-core libpng-dev
  # display backend and its smoke test under a virtual X server; xclip reads the X clipboard
  # as another program would
  libsdl2-dev xvfb xauth xclip
  # keys typed into the program under the virtual X server as a person types them
  xdotool
  # the virtual X server's screen taken while a start-up alert waits, before any event script
  x11-apps
  # image library, JPEG capture, polygon clipper, HTTP and ODBC clients
  libjpeg-dev libpolyclipping-dev libcurl4-openssl-dev unixodbc-dev
  # benchmark drivers read the strip-packing instances as JSON
  nlohmann-json3-dev
  # scripts/big_markers.sh reads a run's peak memory from GNU time
  time
  # the engine's order-dump test reads the dump's DXF file with an independent DXF reader
  python3-ezdxf
  # the database client's tests run a real PostgreSQL server behind psqlODBC and unixODBC, and an
  # HTTPS server (cpp-httplib over OpenSSL) with a certificate authority made at test start
  postgresql odbc-postgresql unixodbc odbcinst libcpp-httplib-dev openssl
  # the picture tests decode the JPEG pictures with an independent decoder (djpeg)
  libjpeg-turbo-progs
  # the EXP container tests compare our stream list with an independent compound-file reader
  python3-olefile
  # printing to PDF and PostScript; the output tests read HP-GL files back with hp2xx and the
  # printed PDFs with pdfinfo and pdftoppm
  libcairo2-dev hp2xx poppler-utils
  # the Help menu opens the HTML manual in the user's browser
  xdg-utils
  # the SVG export and image report tests check the files with independent readers: an XML and
  # HTML parser, an SVG renderer and a headless browser (run with --no-sandbox as root in CI)
  libxml2-utils librsvg2-bin chromium-headless-shell
  # the marker's XML costing export is read back by an independent XML parser
  libpugixml-dev
)
if [ "${1:-}" = "fuzz" ]; then
  PACKAGES+=(
    # fuzz targets: clang with libFuzzer and the sanitizer runtimes
    clang libclang-rt-14-dev
  )
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "deps.sh: missing packages: ${missing[*]}" >&2
  echo "deps.sh: run as root (or install them with apt-get) and try again." >&2
  exit 1
fi
echo "deps.sh: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
