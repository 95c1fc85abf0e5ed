#!/usr/bin/env bash
# The committed artwork: every picture the program and the package use is
# there, with its size and format, transparent where it is drawn over
# something, and listed in the Qt resource file.
#   tests/e2e/art.sh [BUILD_FOLDER]   (the build folder is not needed)
set -euo pipefail
"$(dirname "$0")/../../app/art/render" --check
echo "artwork checks passed"
