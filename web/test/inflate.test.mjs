// The page's own inflater, for browsers without DecompressionStream, against
// what node's zlib writes: every level, inputs from nothing to 300 KB, and
// what the page itself carries; and anything damaged or cut short throws.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import {describe, test} from "node:test";
import {fileURLToPath} from "node:url";
import vm from "node:vm";
import zlib from "node:zlib";
import {pagefile} from "../harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const inflate = vm.runInNewContext(
	fs.readFileSync(path.join(here, "..", "inflate.js"), "utf8") + "\ninflate;",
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
