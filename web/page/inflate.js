// Unpacks what the build packed (zlib's format: a two-byte header, deflate's
// blocks, an Adler-32 of the bytes) in plain JavaScript, for the browsers
// that run WebAssembly but have no DecompressionStream (Safari before 16.4,
// Firefox before 113). Small and slow-but-enough rather than fast: the page
// unpacks its program and its catalogues with it once. Anything it cannot
// read exactly, a damaged stream or a wrong checksum, throws: it never gives
// wrong bytes.
//   inflate(Uint8Array) -> Uint8Array
// Lengths (symbols 257 to 285) and distances (0 to 29): the least each
// stands for, and how many extra bits follow to add to it.
const LENGTHS = [3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31,
	35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258];
const LENGTHBITS = [0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
	3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0];
const DISTANCES = [1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129,
	193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193,
	12289, 16385, 24577];
const DISTANCEBITS = [0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6,
	7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13];
// The order in which a dynamic block gives the lengths of the code
// that its code lengths are written in.
const ORDER = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2,
	14, 1, 15];

function fail(why) {
	throw new Error(`damaged packed data: ${why}`);
}

// A Huffman code given by each symbol's code length (0: not used), as
// deflate defines it: shorter codes first, and codes of one length in
// the order of their symbols. Kept as the number of codes of each
// length and the symbols in code order, which is all decoding needs.
// As zlib, it takes only complete codes, but for a code of no symbol
// (an error when read) and a literal or distance code of one symbol of
// one bit, whose other bit is an error when read: any other leaves
// codes that stand for nothing.
function huffman(lengths, codelengths = false) {
	const counts = new Array(16).fill(0);
	for (const n of lengths)
		counts[n]++;
	counts[0] = 0;
	// Each length can have at most the codes the shorter ones leave.
	let left = 1;
	let longest = 0;
	for (let n = 1; n < 16; n++) {
		left = 2 * left - counts[n];
		if (left < 0)
			fail("a code with more symbols than its lengths allow");
		if (counts[n])
			longest = n;
	}
	if (left > 0 && longest > 0 && (codelengths || longest > 1))
		fail("a code with fewer symbols than its lengths need");
	const next = [0, 0];
	for (let n = 1; n < 15; n++)
		next[n + 1] = next[n] + counts[n];
	const symbols = [];
	lengths.forEach((n, symbol) => {
		if (n)
			symbols[next[n]++] = symbol;
	});
	return {counts, symbols};
}

// The fixed codes: 288 literals and lengths, 32 distances, of which
// 286, 287, 30 and 31 stand for nothing deflate has.
const FIXED = (() => {
	const lengths = new Array(288).fill(8, 0, 144).fill(9, 144, 256)
		.fill(7, 256, 280).fill(8, 280, 288);
	return {lengths: huffman(lengths), distances: huffman(new Array(32).fill(5))};
})();

export function inflate(input) {
	let at = 0; // the next byte of input
	let held = 0; // bits read from input but not yet used, lowest first
	let count = 0; // how many

	let out = new Uint8Array(Math.max(1024, 4 * input.length));
	let size = 0;
	function room(n) {
		if (size + n <= out.length)
			return;
		const bigger = new Uint8Array(Math.max(2 * out.length, size + n));
		bigger.set(out.subarray(0, size));
		out = bigger;
	}

	function byte() {
		if (at >= input.length)
			fail("it ends too soon");
		return input[at++];
	}

	// The next n bits (at most 16), the first of them lowest.
	function bits(n) {
		while (count < n) {
			held |= byte() << count;
			count += 8;
		}
		const value = held & ((1 << n) - 1);
		held >>>= n;
		count -= n;
		return value;
	}

	// The next symbol in code: its bits come first bit first, longest
	// code last; codes of each length follow those of the one before,
	// doubled.
	function decode(code) {
		let value = 0; // the bits read so far
		let first = 0; // the first code of this length
		let index = 0; // its symbol's place in code.symbols
		for (let n = 1; n < 16; n++) {
			value |= bits(1);
			const many = code.counts[n];
			if (value - first < many)
				return code.symbols[index + value - first];
			index += many;
			first = (first + many) << 1;
			value <<= 1;
		}
		return fail("a code that stands for nothing");
	}

	// A block stored as it is: its length and that length's complement,
	// from the next whole byte.
	function stored() {
		held = count = 0;
		const length = byte() | byte() << 8;
		if ((byte() | byte() << 8) !== (~length & 0xffff))
			fail("a stored block's length and its check differ");
		if (at + length > input.length)
			fail("it ends too soon");
		room(length);
		out.set(input.subarray(at, at + length), size);
		size += length;
		at += length;
	}

	// A dynamic block's two codes, themselves written in a code.
	function dynamic() {
		const nlengths = bits(5) + 257;
		const ndistances = bits(5) + 1;
		const nlengthcodes = bits(4) + 4;
		if (nlengths > 286 || ndistances > 30)
			fail("a block with more codes than deflate has");
		const lengthcode = new Array(19).fill(0);
		for (let i = 0; i < nlengthcodes; i++)
			lengthcode[ORDER[i]] = bits(3);
		const lengthscode = huffman(lengthcode, true);
		// Both codes' lengths, as one run, which repeats may cross.
		const lengths = [];
		while (lengths.length < nlengths + ndistances) {
			const symbol = decode(lengthscode);
			let repeat = 1;
			let length = symbol;
			if (symbol === 16) {
				if (lengths.length === 0)
					fail("a repeat of no length");
				length = lengths[lengths.length - 1];
				repeat = 3 + bits(2);
			} else if (symbol === 17) {
				length = 0;
				repeat = 3 + bits(3);
			} else if (symbol === 18) {
				length = 0;
				repeat = 11 + bits(7);
			}
			if (lengths.length + repeat > nlengths + ndistances)
				fail("code lengths that run past their count");
			for (let i = 0; i < repeat; i++)
				lengths.push(length);
		}
		if (lengths[256] === 0)
			fail("a block with no end");
		return {
			lengths: huffman(lengths.slice(0, nlengths)),
			distances: huffman(lengths.slice(nlengths)),
		};
	}

	// A compressed block's bytes up to its end: each symbol a byte
	// itself, the end, or the length of a copy of earlier bytes whose
	// distance back follows.
	function compressed(codes) {
		for (;;) {
			const symbol = decode(codes.lengths);
			if (symbol < 256) {
				room(1);
				out[size++] = symbol;
				continue;
			}
			if (symbol === 256)
				return;
			const l = symbol - 257;
			if (l >= LENGTHS.length)
				fail("a length that deflate has not");
			const length = LENGTHS[l] + bits(LENGTHBITS[l]);
			const d = decode(codes.distances);
			if (d >= DISTANCES.length)
				fail("a distance that deflate has not");
			const distance = DISTANCES[d] + bits(DISTANCEBITS[d]);
			if (distance > size)
				fail("a copy from before the start");
			// Byte by byte: a copy may overlap what it writes.
			room(length);
			for (let i = 0; i < length; i++, size++)
				out[size] = out[size - distance];
		}
	}

	// The header: deflate (method 8) with a window of at most 32 KB,
	// no preset dictionary, and a check that makes it a multiple of 31.
	const method = byte();
	const flags = byte();
	if ((method & 15) !== 8 || method >> 4 > 7 || (method << 8 | flags) % 31
		|| flags & 32)
		fail("not zlib's deflate");

	// The blocks, the last one marked.
	let last;
	do {
		last = bits(1);
		const type = bits(2);
		if (type === 0)
			stored();
		else if (type === 1)
			compressed(FIXED);
		else if (type === 2)
			compressed(dynamic());
		else
			fail("a block of no known type");
	} while (!last);

	// The Adler-32 of the bytes, from the next whole byte, highest
	// byte first; and nothing after it.
	let a = 1;
	let b = 0;
	for (let i = 0; i < size; i++) {
		a = (a + out[i]) % 65521;
		b = (b + a) % 65521;
	}
	held = count = 0;
	const check = (byte() << 24 | byte() << 16 | byte() << 8 | byte()) >>> 0;
	if (check !== (b * 65536 + a))
		fail("its checksum is wrong");
	if (at !== input.length)
		fail("bytes after its end");
	return out.slice(0, size);
}
