#!/bin/bash
# The libFuzzer targets, each from the corpus fuzz/make-corpus.py makes,
# for a fixed time and from a fixed seed, so that a run repeats the
# previous one's mutations as far as the time allows.
. "$(dirname "$0")/common.sh"

echo "== fuzzing, 60 seconds a target (30 for the splitter)"
CXX=clang++ cmake -B build-fuzz -DZIRADA_FUZZ=ON -DBUILD_TESTING=OFF \
	-DCMAKE_BUILD_TYPE=RelWithDebInfo \
	-DCMAKE_CXX_FLAGS="-Werror -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
cmake --build build-fuzz -j
rm -rf build-fuzz/corpus
python3 fuzz/make-corpus.py build-fuzz/corpus
# A finding stops the fuzzer with a non-zero status and leaves crash-* here.
(cd build-fuzz &&
	fuzz/copywithname_fuzz -seed=1 -max_total_time=60 -max_len=140000 corpus/copywithname &&
	fuzz/strieql_fuzz -seed=1 -max_total_time=60 corpus/strieql &&
	fuzz/inspect_fuzz -seed=1 -max_total_time=60 corpus/inspect &&
	fuzz/split_fuzz -seed=1 -max_total_time=30 corpus/split &&
	fuzz/unzip_fuzz -seed=1 -max_total_time=60 corpus/unzip)
echo "fuzzing: no findings"
