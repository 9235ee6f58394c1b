# Sourced by scripts/run and scripts/test: `quiet_build TARGET...` sets the
# machine up, configures the build folder when it is new or its CMake
# arguments changed (a changed CMake file makes the build re-run CMake by
# itself) and builds the targets. Their output goes to a log that is shown
# only when a step fails, so a call with nothing to do prints nothing.
#
# Sets: root (the repository), build (the build folder).

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${TOLV_BUILD_DIR:-$root/build}"
# Paths below the repository are hashed relative to it, so that another clone
# or work tree of the same sources hits the compiler cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
# The compiler gets the source paths relative to the build folder from the
# cache, so the map of the tree's own absolute path changes nothing and must
# not keep another clone from hitting the cache.
export CCACHE_IGNOREOPTIONS="${CCACHE_IGNOREOPTIONS:--ffile-prefix-map=*}"

quiet_build() {
  local log args_file args
  mkdir -p "$build"
  log="$build/quiet_build.log"
  args_file="$build/quiet_build.cmake-args"
  args="${TOLV_CMAKE_ARGS:-}"
  : > "$log"

  if ! "$root/scripts/setup" >> "$log" 2>&1; then
    quiet_build_failed "setup" "$log"
  fi
  if [ ! -f "$build/build.ninja" ] || [ ! -f "$args_file" ] || [ "$(cat "$args_file")" != "$args" ]; then
    echo "configuring and building $build (the first time takes a few minutes; log: $log)" >&2
    # TOLV_CMAKE_ARGS holds several arguments: split on white space on purpose.
    # shellcheck disable=SC2086
    if ! cmake -S "$root" -B "$build" -G Ninja $args >> "$log" 2>&1; then
      rm -f "$args_file"
      quiet_build_failed "configure" "$log"
    fi
    echo "$args" > "$args_file"
  fi
  # Ninja itself, not through cmake --build: it re-runs CMake when a CMake file
  # changed all the same, and a build with nothing to do returns sooner.
  # TOLV_JOBS caps the compile jobs where several builds share one machine.
  if ! ninja -C "$build" ${TOLV_JOBS:+-j "$TOLV_JOBS"} "$@" >> "$log" 2>&1; then
    quiet_build_failed "build" "$log"
  fi
}

quiet_build_failed() {
  cat "$2" >&2
  echo "$1 failed (log: $2)" >&2
  exit 1
}
