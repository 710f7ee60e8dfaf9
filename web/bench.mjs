// Figures for the browser page, printed, not asserted: its size, the time
// from opening it to ready, and the time to rename a 64 KiB program in it
// beside the console program's time for the same file.
//   node bench.mjs    (after the builds of the README's "In a browser")
import {spawnSync} from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import {console_, launch, openpage, pagefile, tempdir} from "./harness.mjs";

const RUNS = 20;

function le16(n) {
	return [n & 0xff, n >> 8 & 0xff];
}

// A TI-83 Plus program file of exactly size bytes with a correct checksum.
function programfile(size) {
	const datalen = size - 72;
	const data = [...le16(datalen - 2)];
	for (let i = 2; i < datalen; i++)
		data.push(0x20 + i % 90);
	const entry = [...le16(13), ...le16(datalen), 5,
		..."BENCH\0\0\0".split("").map((c) => c.charCodeAt(0)), 0, 0,
		...le16(datalen), ...data];
	const header = [..."**TI83F*\x1a\x0a\x00".split("").map((c) => c.charCodeAt(0)),
		...new Array(42).fill(0), ...le16(entry.length)];
	const sum = entry.reduce((s, b) => s + b, 0) & 0xffff;
	return Uint8Array.from([...header, ...entry, ...le16(sum)]);
}

const mean = (xs) => xs.reduce((s, x) => s + x, 0) / xs.length;

const dir = tempdir();
const file = path.join(dir, "BENCH.8xp");
fs.writeFileSync(file, programfile(64 * 1024));

const browser = await launch();
const ready = [];
const renames = [];
for (let i = 0; i < RUNS; i++) {
	const {page, context} = await openpage(browser);
	ready.push(await page.evaluate(() =>
		performance.getEntriesByName("ready")[0].startTime));
	await page.getByLabel("Program files").setInputFiles(file);
	await page.locator(".now").filter({hasText: /./}).waitFor();
	renames.push(await page.evaluate(async () => {
		const status = document.querySelector("#status");
		const start = performance.now();
		document.querySelector("#rename").click();
		while (!status.textContent.startsWith("Renamed"))
			await new Promise((resolve) => setTimeout(resolve, 0));
		const took = performance.now() - start;
		if (status.textContent !== "Renamed 1 of 1.")
			throw new Error(status.textContent);
		return took;
	}));
	await context.close();
}
await browser.close();

const native = [];
for (let i = 0; i < RUNS * 5; i++) {
	const start = process.hrtime.bigint();
	spawnSync(console_, [file, path.join(dir, "out.8xp"), "NEW"]);
	native.push(Number(process.hrtime.bigint() - start) / 1e6);
}
fs.rmSync(dir, {recursive: true});

const rows = [
	["page size", (fs.statSync(pagefile).size / 1000).toFixed(1) + " KB"],
	[`opening the page to ready, mean of ${RUNS}`, mean(ready).toFixed(1) + " ms"],
	["renaming a 64 KiB program in the page", mean(renames).toFixed(1) + " ms"],
	["the same with the console program, spawned", mean(native).toFixed(1) + " ms"],
];
console.log(`page: ${pagefile}`);
console.log(`| ${"measure".padEnd(44)} | ${"figure".padStart(10)} |`);
console.log(`|${"-".repeat(46)}|${"-".repeat(12)}|`);
for (const [what, figure] of rows)
	console.log(`| ${what.padEnd(44)} | ${figure.padStart(10)} |`);
