#!/usr/bin/env bash
# A racer's day in the real window on a 200 MB session (bench_RacerDay). KORVANE_RUNS sets the
# number of runs (default 3); KORVANE_SLOW_EVENTS=30 names each event handled in over 30 ms.
exec "$(dirname "${BASH_SOURCE[0]}")/run_on_big_session.sh" bench_RacerDay
