// The page's own inflater, for browsers without DecompressionStream, against
// what node's zlib writes: every level, inputs from nothing to 300 KB, and
// what the page itself carries; anything damaged or cut short throws; and
// it refuses what zlib refuses, given the same streams: Huffman codes that
// are incomplete or over-subscribed, made here, and thousands of damaged
// streams.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import {describe, test} from "node:test";
import {fileURLToPath} from "node:url";
import vm from "node:vm";
import zlib from "node:zlib";
import {pagefile} from "./support/paths.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
// The module alone, with nothing of the page's or node's: it needs no more.
const inflate = vm.runInNewContext(
	fs.readFileSync(path.join(here, "..", "page", "inflate.js"), "utf8")
		.replace(/^export /m, "") + "\ninflate;",
	{Uint8Array});

// The same bytes each run: xorshift, seeded.
function random(n, seed = 2463534242) {
	const bytes = Buffer.alloc(n);
	for (let i = 0; i < n; i++) {
		seed ^= seed << 13;
		seed ^= seed >>> 17;
		seed ^= seed << 5;
		bytes[i] = seed & 0xff;
	}
	return bytes;
}

// What the page carries, packed, by its element's id.
function carried(id) {
	const html = fs.readFileSync(pagefile, "latin1");
	const found = html.match(new RegExp(`id="${id}">\\s*([A-Za-z0-9+/=]+)\\s*<`));
	assert.ok(found, `no #${id} in ${pagefile}`);
	return Buffer.from(found[1], "base64");
}

const wasm = zlib.inflateSync(carried("wasm"));
const languages = zlib.inflateSync(carried("languages"));
const INPUTS = {
	"nothing": Buffer.alloc(0),
	"one byte": Buffer.from([0x2a]),
	"300 KB of random bytes": random(300 * 1024),
	"a long run of one byte": Buffer.alloc(100000, 0x61),
	"long runs of changing bytes": Buffer.from(Array.from({length: 200000},
		(_, i) => Math.floor(i / 1000) % 7)),
	"the program's WebAssembly": wasm,
	"the other languages' words": languages,
};
const OPTIONS = [{level: 0}, {level: 1}, {level: 6}, {level: 9, memLevel: 9}];

const same = (got, want) => assert.ok(Buffer.from(got).equals(want),
	`${got.length} bytes, not the ${want.length} packed`);

describe("inflate", () => {
	for (const [what, input] of Object.entries(INPUTS)) {
		test(`${what}, at levels 0, 1, 6 and 9`, () => {
			for (const options of OPTIONS)
				same(inflate(zlib.deflateSync(input, options)), input);
		});
	}

	test("what the page carries", () => {
		same(inflate(carried("wasm")), wasm);
		same(inflate(carried("languages")), languages);
	});

	// A stored block of "hi": its length and complement, the bytes, Adler-32.
	const stored = Buffer.from("7801010200fdff6869013b00d2", "hex");
	test("never gives wrong bytes: what is damaged or cut short throws", () => {
		const text = Buffer.from("zirada renames programs. ".repeat(200));
		const damaged = [];
		for (const level of [0, 1, 6, 9]) {
			const packed = zlib.deflateSync(text, {level});
			// Each byte flipped, in the header, the blocks and the checksum:
			// a stored block's header has bits that mean nothing, so a flip
			// may leave the same bytes, but never others.
			for (let i = 0; i < packed.length; i++) {
				const flipped = Buffer.from(packed);
				flipped[i] ^= 0x10;
				let got = null;
				try {
					got = inflate(flipped);
				} catch (error) {
					assert.match(String(error), /^Error: damaged packed data/);
				}
				if (got)
					same(got, text);
			}
			// Cut at every length, and one byte too many.
			for (let n = 0; n < packed.length; n++)
				damaged.push(packed.subarray(0, n));
			damaged.push(Buffer.concat([packed, Buffer.from([0])]));
		}
		const bad = (hex) => Buffer.from(hex, "hex");
		damaged.push(
			// A stored length whose complement is wrong.
			bad("7801010200fdfe68690139"),
			// A block of the type deflate has not.
			bad("780107"),
			// A preset dictionary.
			bad("78bb00000001"),
			// A copy from before the start, in a fixed block.
			bad("780103020000000001"));
		for (const input of damaged)
			assert.throws(() => inflate(input), /^Error: damaged packed data/,
				input.toString("hex").slice(0, 80));
		same(inflate(stored), Buffer.from("hi"));
	});
});

// Bits as deflate packs them, lowest first; a Huffman code's bits go
// highest first.
function bitwriter() {
	const bytes = [];
	let used = 8;
	const put = (value, n) => {
		for (let i = 0; i < n; i++, used++) {
			if (used === 8) {
				bytes.push(0);
				used = 0;
			}
			bytes[bytes.length - 1] |= (value >> i & 1) << used;
		}
	};
	const code = ({code, length}) => {
		for (let i = length - 1; i >= 0; i--)
			put(code >> i & 1, 1);
	};
	return {put, code, bytes};
}

// The codes of a canonical Huffman code, from each symbol's length.
function canonical(lengths) {
	const counts = new Array(16).fill(0);
	for (const n of lengths)
		if (n)
			counts[n]++;
	const next = new Array(16).fill(0);
	for (let n = 1, code = 0; n < 16; n++) {
		code = (code + counts[n - 1 || 0] * (n > 1)) << 1;
		next[n] = code;
	}
	return lengths.map((length) => ({code: length ? next[length]++ : 0, length}));
}

// A zlib stream of one dynamic block with the codes given (a length for
// each literal/length symbol, each distance symbol and each code length
// symbol), holding symbols: bytes (0 to 255), the end (256), or
// [length symbol, extra bits, distance symbol, extra bits]; then the
// Adler-32 of what they stand for, out.
function dynamicstream({literals, distances, codelengths, symbols, out}) {
	const w = bitwriter();
	w.put(0x78, 8);
	w.put(0x01, 8);
	w.put(1, 1); // the last block
	w.put(2, 2); // dynamic
	w.put(literals.length - 257, 5);
	w.put(distances.length - 1, 5);
	w.put(19 - 4, 4);
	const ORDER = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15];
	for (const symbol of ORDER)
		w.put(codelengths[symbol], 3);
	const lengthcode = canonical(codelengths);
	for (const length of [...literals, ...distances])
		w.code(lengthcode[length]);
	const lit = canonical(literals);
	const dist = canonical(distances);
	for (const symbol of symbols) {
		if (typeof symbol === "number") {
			w.code(lit[symbol]);
			continue;
		}
		const [length, lengthextra, distance, distanceextra] = symbol;
		w.code(lit[length]);
		w.put(...lengthextra);
		w.code(dist[distance]);
		w.put(...distanceextra);
	}
	let a = 1;
	let b = 0;
	for (const byte of out) {
		a = (a + byte) % 65521;
		b = (b + a) % 65521;
	}
	const check = (b << 16 | a) >>> 0;
	return Buffer.concat([Buffer.from(w.bytes),
		Buffer.from([check >>> 24, check >> 16 & 255, check >> 8 & 255, check & 255])]);
}

// zlib's answer and the inflater's on the same stream: the bytes, or null
// and the message each threw.
function both(stream) {
	const answer = (f) => {
		try {
			return {bytes: Buffer.from(f(stream)), error: null};
		} catch (error) {
			return {bytes: null, error: String(error)};
		}
	};
	return {zlibs: answer(zlib.inflateSync), ours: answer(inflate)};
}

describe("inflate refuses what zlib refuses", () => {
	const lengths = (n, given) => Array.from({length: n}, (_, i) => given[i] ?? 0);
	// A code for every code length, 0 to 15, four bits each: complete.
	const CODELENGTHS = lengths(19, Object.fromEntries(
		Array.from({length: 16}, (_, i) => [i, 4])));
	const A = 0x61;
	const cases = [
		{what: "complete codes", accepted: "aaaa",
			literals: lengths(258, {[A]: 1, 256: 2, 257: 2}),
			distances: lengths(1, {0: 1}),
			symbols: [A, [257, [0, 0], 0, [0, 0]], 256]},
		{what: "a literal code of one symbol, the end, of one bit", accepted: "",
			literals: lengths(257, {256: 1}), distances: lengths(1, {}),
			symbols: [256]},
		{what: "no distance code, in a block of literals", accepted: "a",
			literals: lengths(257, {[A]: 1, 256: 1}), distances: lengths(1, {}),
			symbols: [A, 256]},
		{what: "a distance code of one symbol, of one bit", accepted: "aaaaa",
			literals: lengths(258, {[A]: 1, 256: 2, 257: 2}),
			distances: lengths(2, {1: 1}),
			symbols: [A, A, [257, [0, 0], 1, [0, 0]], 256]},
		{what: "an incomplete literal code",
			literals: lengths(257, {[A]: 2, 256: 2}), distances: lengths(1, {}),
			symbols: [A, 256]},
		{what: "an incomplete literal code of one symbol, of two bits",
			literals: lengths(257, {256: 2}), distances: lengths(1, {}),
			symbols: [256]},
		{what: "an over-subscribed literal code",
			literals: lengths(257, {[A]: 1, 0x62: 1, 256: 1}),
			distances: lengths(1, {}), symbols: [A, 256]},
		{what: "an incomplete distance code",
			literals: lengths(258, {[A]: 1, 256: 2, 257: 2}),
			distances: lengths(2, {0: 2, 1: 2}), symbols: [A, 256]},
		{what: "an over-subscribed distance code",
			literals: lengths(258, {[A]: 1, 256: 2, 257: 2}),
			distances: lengths(3, {0: 1, 1: 1, 2: 1}), symbols: [A, 256]},
		{what: "an incomplete code of the code lengths",
			codelengths: CODELENGTHS.map((n) => n && 5),
			literals: lengths(257, {[A]: 1, 256: 1}), distances: lengths(1, {}),
			symbols: [A, 256]},
		{what: "an over-subscribed code of the code lengths",
			codelengths: CODELENGTHS.map((n, i) => (i === 0 ? 3 : n)),
			literals: lengths(257, {[A]: 1, 256: 1}), distances: lengths(1, {}),
			symbols: [A, 256]},
	];
	for (const c of cases)
		test(c.what, () => {
			const out = Buffer.from(c.accepted ?? "a");
			const stream = dynamicstream({codelengths: CODELENGTHS, ...c, out});
			const {zlibs, ours} = both(stream);
			if (c.accepted === undefined) {
				assert.notEqual(zlibs.error, null, "zlib takes it");
				assert.match(ours.error ?? "", /^Error: damaged packed data/);
			} else {
				assert.deepEqual(zlibs, {bytes: out, error: null});
				assert.deepEqual(ours, {bytes: out, error: null});
			}
		});

	// Streams of every level and kind of block, each bit flipped, one at a
	// time, and some bytes changed at random: zlib and the inflater refuse
	// the same ones, and give the same bytes for the others.
	test("damaged streams: refused where zlib refuses them", () => {
		const text = Buffer.from("zirada renames programs; ".repeat(40) +
			"θETA Pic1 Str0 ".repeat(10));
		const streams = [{level: 0}, {level: 1}, {level: 6}, {level: 9},
			{level: 9, strategy: zlib.constants.Z_HUFFMAN_ONLY},
			{level: 6, strategy: zlib.constants.Z_FIXED}].map((options) =>
			zlib.deflateSync(text, options));
		streams.push(zlib.deflateSync(random(2000, 99)));
		let seed = 12345;
		const next = () => (seed = (seed * 1103515245 + 12345) >>> 0) >>> 8;
		let refused = 0;
		let compared = 0;
		for (const stream of streams) {
			const damaged = [];
			for (let bit = 0; bit < 8 * Math.min(stream.length, 400); bit++) {
				const copy = Buffer.from(stream);
				copy[bit >> 3] ^= 1 << (bit & 7);
				damaged.push(copy);
			}
			for (let k = 0; k < 500; k++) {
				const copy = Buffer.from(stream);
				for (let j = 0; j < 3; j++)
					copy[next() % copy.length] = next() & 255;
				damaged.push(copy);
			}
			for (const copy of damaged) {
				const {zlibs, ours} = both(copy);
				compared++;
				if (zlibs.error) {
					refused++;
					assert.notEqual(ours.error, null,
						`zlib refuses ${copy.toString("hex")}: ${zlibs.error}`);
				} else if (!ours.error) {
					assert.deepEqual(ours.bytes, zlibs.bytes);
				}
			}
		}
		assert.ok(refused > compared / 2, `${refused} of ${compared} refused`);
	});
});
