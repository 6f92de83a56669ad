#!/usr/bin/env bash
# Makes the pictures of the README's tour current: renders the windows offscreen (the screenshot
# runner and the tests whose names hold "Screenshot" write into
# <build>/screenshots, as do the portal tab's and the advert panels' tests) and copies
# every picture the README names into docs/screenshots. Fails when the README names one that
# nothing rendered.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
bash scripts/build.sh "$BUILD"
rm -rf "$BUILD/screenshots"
QT_QPA_PLATFORM=offscreen "$BUILD/tools/screenshot/screenshot_runner" "$BUILD/screenshots" >/dev/null
(cd "$BUILD" && ctest -R 'Screenshot|PortalTabKnowsTheUser|AdvertPanelsShow' --output-on-failure -j "${JOBS:-2}" >/dev/null)
mkdir -p docs/screenshots
missing=0
for name in $(grep -o '](docs/screenshots/[^)]*\.png)' README.md | sed 's|](docs/screenshots/||; s|)$||'); do
  if [ -f "$BUILD/screenshots/$name" ]; then
    cp "$BUILD/screenshots/$name" "docs/screenshots/$name"
    echo "docs/screenshots/$name"
  else
    echo "screenshots: nothing rendered $name (named in README.md)" >&2
    missing=1
  fi
done
exit $missing
