#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it on the sample data beside it.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DZELKOMO_BENCHMARKS=OFF
cmake --build build -j "$(nproc)" --target zelkomo
exec build/app/zelkomo
