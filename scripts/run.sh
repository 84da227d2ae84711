#!/usr/bin/env bash
# Sets up the machine, builds in Release and launches the standalone app.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
VIMO_JOBS=${VIMO_JOBS:-$(nproc)} scripts/build.sh
exec "${VIMO_BUILD_DIR:-build}/VimoTambrelo_artefacts/Release/Standalone/VIMO TAMBRELO" "$@"
