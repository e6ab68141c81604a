#!/usr/bin/env bash
# How long the window stops answering while a 200 MB session loads (bench_LoadResponsiveness).
# KORVANE_RUNS sets the number of runs (default 7).
exec "$(dirname "${BASH_SOURCE[0]}")/run_on_big_session.sh" bench_LoadResponsiveness
