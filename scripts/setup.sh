#!/usr/bin/env bash
# First command of the README: install, build, and show the main job.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-packages.sh
bash scripts/build.sh
bash scripts/demo.sh
