#!/usr/bin/env bash
# Installs what is missing, builds the native and the Windows build and runs every test:
# natively (Qt offscreen), the Windows executables under Wine + Xvfb, the fuzz targets for
# a bounded time and the benchmarks once; ends with a summary.
#   tools/test.sh [--native-only|--windows-only] [--no-fuzz] [--no-bench] [--no-tsan] [--no-asan]
set -uo pipefail
source "$(dirname "$0")/common.sh"
cd "$ROOT"

do_native=1 do_windows=1 do_fuzz=1 do_bench=1 do_tsan=1 do_asan=1
for a in "$@"; do
  case $a in
    --native-only) do_windows=0 ;;
    --windows-only) do_native=0; do_fuzz=0; do_bench=0; do_tsan=0; do_asan=0 ;;
    --no-fuzz) do_fuzz=0 ;;
    --no-tsan) do_tsan=0 ;;
    --no-asan) do_asan=0 ;;
    --no-bench) do_bench=0 ;;
    *) echo "unknown option $a" >&2; exit 2 ;;
  esac
done
FUZZ_SECONDS=${FUZZ_SECONDS:-45}

started=$(date +%s)
declare -a stage_names stage_results
record() { stage_names+=("$1"); stage_results+=("$2"); }
fail=0

pkgs=("${NATIVE_PACKAGES[@]}")
[ $do_windows = 1 ] && pkgs+=("${WINDOWS_PACKAGES[@]}")
ensure_packages "${pkgs[@]}" || { echo "package installation failed" >&2; exit 1; }

# Sums the GoogleTest reports of one build: "tests failures skipped".
sum_reports() {
  python3 - "$1" <<'PY'
import sys, glob, xml.etree.ElementTree as ET
t = f = s = 0
for p in glob.glob(sys.argv[1] + "/*.xml"):
    try:
        r = ET.parse(p).getroot()
    except ET.ParseError:
        continue
    for case in r.iter("testcase"):
        t += 1
        if case.find("failure") is not None: f += 1
        elif case.get("result") == "skipped" or case.find("skipped") is not None: s += 1
print(t, f, s)
PY
}

run_suite() {  # name build-dir command...
  local name=$1 dir=$2; shift 2
  rm -rf "$dir/test-results"; mkdir -p "$dir/test-results"
  "$@"; local rc=$?
  read -r t f s < <(sum_reports "$dir/test-results")
  record "$name" "$((t - f - s)) passed, $f failed, $s skipped (ctest exit $rc)"
  [ $rc -ne 0 ] && fail=1
  totals_t=$((totals_t + t)); totals_f=$((totals_f + f)); totals_s=$((totals_s + s))
}
totals_t=0 totals_f=0 totals_s=0

if [ $do_native = 1 ]; then
  say "native build"
  if cmake --preset native >/dev/null && cmake --build --preset native -j "$JOBS"; then
    say "native tests"
    run_suite "native tests" build/native ctest --preset native -j 8
  else
    record "native build" "FAILED"; fail=1
  fi
fi

if [ $do_windows = 1 ]; then
  ensure_sysroot
  say "Windows build (mingw-w64)"
  if cmake --preset mingw >/dev/null && cmake --build --preset mingw -j "$JOBS"; then
    say "Windows tests under Wine"
    run_suite "Windows tests (Wine)" build/mingw "$ROOT/tools/wine-ctest.sh" build/mingw
  else
    record "Windows build" "FAILED"; fail=1
  fi
fi

if [ $do_tsan = 1 ]; then
  # The suites whose code runs on worker threads, under ThreadSanitizer.
  say "ThreadSanitizer build and the threaded suites"
  tsan_suites=(test_data test_launch test_ui_main)
  # Of the widget suite only the reachability row, whose probes run on worker threads, and the
  # landscape read ahead of the window; not the row's gallery, whose drawing runs on Qt's own
  # pooled threads with locks ThreadSanitizer cannot see.
  declare -A tsan_only=([test_ui_main]='Reach.*:ListLogic.*ReadAhead*-Reach.Gallery')
  if cmake --preset tsan >/dev/null && cmake --build --preset tsan -j "$JOBS" --target "${tsan_suites[@]}"; then
    t_ok=0 t_bad=0
    # Tests that start other processes run in a process of their own: ThreadSanitizer cannot
    # follow the way QProcess starts a child, and afterwards reports races in later tests that
    # are not there.
    apart='ConfigStoreInstances.*'
    for t in "${tsan_suites[@]}"; do
      filters=("-$apart" "$apart")
      [ -n "${tsan_only[$t]:-}" ] && filters=("${tsan_only[$t]}")
      for filter in "${filters[@]}"; do
        if QT_QPA_PLATFORM=offscreen TSAN_OPTIONS="halt_on_error=1 suppressions=$ROOT/tools/tsan.supp" \
             "build/tsan/tests/$t" --gtest_brief=1 --gtest_filter="$filter"; then
          t_ok=$((t_ok + 1))
        else
          t_bad=$((t_bad + 1)); fail=1
        fi
      done
    done
    record "ThreadSanitizer" "$t_ok runs clean, $t_bad with findings"
  else
    record "ThreadSanitizer build" "FAILED"; fail=1
  fi
fi

if [ $do_asan = 1 ]; then
  # Every native suite under AddressSanitizer and UndefinedBehaviorSanitizer, side by side.
  # Reports go to files so that those of the programs the tests start are seen too.
  say "AddressSanitizer + UndefinedBehaviorSanitizer build and every native suite"
  if cmake --preset asan >/dev/null && cmake --build --preset asan -j "$JOBS"; then
    logs=$ROOT/build/asan/sanitizer-logs; rm -rf "$logs"; mkdir -p "$logs"
    a_ok=0 a_bad=0; declare -A a_pids=()
    for t in build/asan/tests/test_*; do
      [ -f "$t" ] && [ -x "$t" ] || continue
      QT_QPA_PLATFORM=offscreen ASAN_OPTIONS="detect_leaks=1 log_path=$logs/asan" \
        UBSAN_OPTIONS="print_stacktrace=1 log_path=$logs/ubsan" \
        "$t" --gtest_brief=1 > "$logs/$(basename "$t").out" 2>&1 &
      a_pids[$(basename "$t")]=$!
    done
    for t in "${!a_pids[@]}"; do
      if wait "${a_pids[$t]}"; then
        a_ok=$((a_ok + 1))
      else
        a_bad=$((a_bad + 1)); fail=1; tail -40 "$logs/$t.out"
      fi
    done
    reports=("$logs"/asan.* "$logs"/ubsan.*)
    n_reports=0
    for r in "${reports[@]}"; do [ -f "$r" ] && { n_reports=$((n_reports + 1)); head -60 "$r"; }; done
    [ $n_reports -gt 0 ] && fail=1
    record "ASan + UBSan" "$a_ok suites passed, $a_bad failed, $n_reports sanitizer reports"
  else
    record "ASan + UBSan build" "FAILED"; fail=1
  fi
fi

if [ $do_fuzz = 1 ]; then
  say "fuzz build (clang, libFuzzer, ASan, UBSan)"
  if cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j "$JOBS"; then
    fz_ok=0 fz_bad=0
    for f in build/fuzz/fuzz/fuzz_*; do
      [ -f "$f" ] && [ -x "$f" ] || continue
      n=$(basename "$f")
      corpus=build/fuzz/corpus/$n; mkdir -p "$corpus"
      seeds=(); [ -d "fuzz/corpus/${n#fuzz_}" ] && seeds=("fuzz/corpus/${n#fuzz_}")
      say "$n for ${FUZZ_SECONDS}s"
      if "$f" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
           "$corpus" "${seeds[@]}" > "build/fuzz/$n.log" 2>&1; then
        fz_ok=$((fz_ok + 1))
      else
        fz_bad=$((fz_bad + 1)); fail=1; tail -40 "build/fuzz/$n.log"
      fi
    done
    record "fuzz targets" "$fz_ok clean, $fz_bad crashed"
  else
    record "fuzz build" "FAILED"; fail=1
  fi
fi

if [ $do_bench = 1 ] && [ -d build/native/bench ]; then
  say "benchmarks (one short pass each; ratios to their floors)"
  b_ok=0 b_bad=0
  for b in build/native/bench/bench_*; do
    [ -f "$b" ] && [ -x "$b" ] || continue
    if QT_QPA_PLATFORM=offscreen "$b" --benchmark_min_time=0.05 --benchmark_counters_tabular=true; then
      b_ok=$((b_ok + 1))
    else
      b_bad=$((b_bad + 1)); fail=1
    fi
  done
  record "benchmarks" "$b_ok ran, $b_bad failed"
fi

elapsed=$(( $(date +%s) - started ))
printf '\n================ summary ================\n'
for i in "${!stage_names[@]}"; do printf '%-24s %s\n' "${stage_names[$i]}" "${stage_results[$i]}"; done
printf 'time: %dm%02ds\n' $((elapsed / 60)) $((elapsed % 60))
printf '%d passed, %d failed, %d skipped\n' $((totals_t - totals_f - totals_s)) "$totals_f" "$totals_s"
exit $fail
