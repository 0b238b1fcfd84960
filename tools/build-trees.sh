# The build trees of run.sh, test.sh and the tools, configured in one place so
# that each script finds a tree as another left it and builds only what
# changed. Sourced from the repository's root; each function configures one
# tree and prints nothing but errors.
#
#   build/       optimised (Release): the programs, the tests, the benchmarks
#   build-asan/  address and undefined-behaviour sanitizers (-O1, line tables):
#                the tests and, with clang, the fuzz targets
#   build-tsan/  ThreadSanitizer (g++): the threaded tests only

# clang++ where it is installed (the fuzz targets need it, and it builds this
# tree in far less time than g++), unless CXX names a compiler. A tree
# configured with another compiler is configured anew once.
tree_compiler=()
if [ -z "${CXX:-}" ] && command -v clang++ >/dev/null; then
    tree_compiler=(-DCMAKE_CXX_COMPILER="$(command -v clang++)")
fi

configure_release() {
    cmake -S . -B build "${tree_compiler[@]}" -DCMAKE_BUILD_TYPE=Release >/dev/null
}

configure_asan() {
    local fuzz=OFF
    if [ ${#tree_compiler[@]} -gt 0 ]; then fuzz=ON; fi
    cmake -S . -B build-asan "${tree_compiler[@]}" -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS="-O1 -g1" \
        -DTOVARK_SANITIZE=ON -DTOVARK_FUZZ="$fuzz" -DTOVARK_BENCH=OFF >/dev/null
}

# g++: clang 14's ThreadSanitizer runtime stops the tests with a failed
# internal check in the child when QProcess starts the emulator.
configure_tsan() {
    local compiler=()
    if [ -z "${CXX:-}" ] && command -v g++ >/dev/null; then
        compiler=(-DCMAKE_CXX_COMPILER="$(command -v g++)")
    fi
    cmake -S . -B build-tsan "${compiler[@]}" -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS="-O1 -g1" \
        -DTOVARK_TSAN=ON -DTOVARK_BENCH=OFF >/dev/null
}
