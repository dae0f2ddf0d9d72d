#!/usr/bin/env bash
# run-wine-tests.sh BUILD_DIR PROGRAM [gtest arguments...]
# Brings the Wine environment up in BUILD_DIR (its prefix is kept and
# reused), runs the test program under it, and always brings it down.
set -euo pipefail
build_dir=$1
program=$2
shift 2

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../../winsupport/wine-env.sh
. "$here/../../winsupport/wine-env.sh"
# shellcheck source=../../winsupport/network-env.sh
. "$here/../../winsupport/network-env.sh"

trap wine_env_down EXIT
trap 'exit 130' INT TERM

wine_env_up "$build_dir"
network_env_up
wine_env_run "$program" "$@"
