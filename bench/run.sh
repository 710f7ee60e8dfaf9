#!/bin/bash
# Times zirada against cp copying the same files, on this machine in this
# run, and prints a table of figures, then the goals beside what this run
# measured. Run by hand, not as a test:
#   bench/run.sh [path/to/zirada]
# Needs hyperfine, GNU time (/usr/bin/time), strace and about 3 GiB in
# $TMPDIR.
set -euo pipefail

zirada="$(realpath "${1:-build/zirada}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

# Mean wall time in milliseconds of each command, as hyperfine measures it.
means() {
	hyperfine --style none --export-json times.json "$@" >/dev/null
	python3 -c 'import json
for r in json.load(open("times.json"))["results"]:
    print("%.3f" % (r["mean"] * 1000))'
}

ratio() {
	python3 -c "print('%.2f' % ($1 / $2))"
}

# Bytes in KB (1000 bytes), to one decimal.
kb() {
	python3 -c "print('%.1f' % ($1 / 1000))"
}

# One row of the goals: what, the figure, the most it may be.
goal() {
	local met
	met=$(python3 -c "print('yes' if $2 <= $3 else 'no')")
	printf '| %-42s | %10s | %10s | %4s |\n' "$1" "$2" "$3" "$met"
}

# Peak resident memory in KiB of one rename of $1.
peak() {
	/usr/bin/time -f %M "$zirada" "$1" out.bin NEW 2>&1 >/dev/null
}

head -c 1024 /dev/urandom >one.8xp
mkdir many out
for i in $(seq 1000); do
	cp one.8xp "many/p$i.8xp"
done
head -c $((1 << 20)) /dev/urandom >mib.bin
head -c $((1 << 30)) /dev/urandom >gib.bin
sync

# Each to a new file, as a first rename makes one.
read -r z1 c1 < <(means -N --warmup 100 --min-runs 2000 \
	--prepare "rm -f out.8xp" \
	"$zirada one.8xp out.8xp NEW" "cp one.8xp out.8xp" | paste -sd ' ')
read -r zb cb < <(means --warmup 1 --runs 10 \
	"for f in many/*; do $zirada \"\$f\" out/\"\${f##*/}\" NEW >/dev/null; done" \
	'for f in many/*; do cp "$f" out/"${f##*/}"; done' | paste -sd ' ')
# The big copies round by round, zirada then cp, so that both meet the
# same state of the machine; each starts with no output file and no dirty
# pages, so that neither pays for the write-back of the one before.
# Prints the mean of each in milliseconds.
rounds() {
	local z=0 c=0 t0 t1
	for _ in $(seq "$1"); do
		for cmd in zirada cp; do
			rm -f out.bin && sync
			t0=$(date +%s%N)
			if [ "$cmd" = zirada ]; then
				"$zirada" gib.bin out.bin NEW >/dev/null
			else
				cp gib.bin out.bin
			fi
			t1=$(date +%s%N)
			if [ "$cmd" = zirada ]; then
				z=$((z + t1 - t0))
			else
				c=$((c + t1 - t0))
			fi
		done
	done
	python3 -c "print('%.3f %.3f' % ($z / $1 / 1e6, $c / $1 / 1e6))"
}
cat gib.bin >/dev/null
read -r zg cg < <(rounds 20)

# System calls of one 1 KiB rename to a new file, start-up included.
calls() {
	rm -f out.8xp
	strace -f -c -o calls.txt "$@" >/dev/null
	awk '$NF == "total" { print $4 }' calls.txt
}
zc=$(calls "$zirada" one.8xp out.8xp NEW)
cc=$(calls cp one.8xp out.8xp)
# The program's size as built, and stripped as the packages hold it.
size=$(stat -c %s "$zirada")
strip -o stripped "$zirada"
stripped=$(stat -c %s stripped)

echo "zirada: $zirada ($(ldd "$zirada" 2>/dev/null | grep -c '=>') shared libraries)"
echo "machine: $(nproc) cores, $(lscpu | sed -n 's/^Model name: *//p'), $(uname -sr)"
echo
printf '| %-34s | %12s | %12s | %8s |\n' measure zirada cp ratio
printf '|%s|%s|%s|%s|\n' ------------------------------------ -------------- -------------- ----------
printf '| %-34s | %9.3f ms | %9.3f ms | %8s |\n' \
	"one 1 KiB file, mean wall time" "$z1" "$c1" "$(ratio "$z1" "$c1")" \
	"1000 files from a shell loop" "$zb" "$cb" "$(ratio "$zb" "$cb")" \
	"one 1 GiB file, 20 rounds, mean" "$zg" "$cg" "$(ratio "$zg" "$cg")"
printf '| %-34s | %12s | %12s | %8s |\n' \
	"system calls, one 1 KiB file" "$zc" "$cc" "$(ratio "$zc" "$cc")"
printf '| %-34s | %9s KiB | %12s | %8s |\n' \
	"peak memory, 1 KiB source" "$(peak one.8xp)" "" "" \
	"peak memory, 1 MiB source" "$(peak mib.bin)" "" "" \
	"peak memory, 1 GiB source" "$(peak gib.bin)" "" ""
printf '| %-34s | %8s KB | %12s | %8s |\n' \
	"program size, as built" "$(kb "$size")" "" "" \
	"program size, stripped" "$(kb "$stripped")" "" ""

# The goals, each beside this run's figure.
echo
printf '| %-42s | %10s | %10s | %4s |\n' goal measured target met
printf '|%s|%s|%s|%s|\n' -------------------------------------------- ------------ ------------ ------
goal "one 1 KiB rename to a new file, over cp" "$(ratio "$z1" "$c1")" 0.40
goal "system calls of that rename" "$zc" 20
goal "program size in KB, as built (x86-64)" "$(kb "$size")" 100
goal "one 1 GiB file to a new file, over cp" "$(ratio "$zg" "$cg")" 1.15
