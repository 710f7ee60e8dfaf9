// Figures for the browser page, printed, not asserted: its size, the time
// from opening it to ready, and the time to rename 60 programs of 64 KiB in
// it (from pressing Rename until the 60th link shows) beside 60 runs of the
// console program spawned from node, measured side by side, round by round.
//   node bench.mjs    (after the builds of the README's "In a browser")
import {spawnSync} from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import {console_, launch, openpage, pagefile, programfile, tempdir}
	from "./harness.mjs";

const ROUNDS = 10;
const FILES = 60;

const mean = (xs) => xs.reduce((s, x) => s + x, 0) / xs.length;

const dir = tempdir();
const files = [];
for (let i = 0; i < FILES; i++) {
	const file = path.join(dir, `B${i}.8xp`);
	fs.writeFileSync(file, programfile(64 * 1024, `B${i}`));
	files.push(file);
}

const browser = await launch();
const ready = [];
const page60 = [];
const console60 = [];
for (let round = 0; round < ROUNDS; round++) {
	const {page, context} = await openpage(browser);
	ready.push(await page.evaluate(() =>
		performance.getEntriesByName("ready")[0].startTime));
	await page.getByLabel("Program files").setInputFiles(files);
	await page.waitForFunction((n) =>
		document.querySelectorAll(".now:not(:empty)").length === n, FILES);
	page60.push(await page.evaluate(async (n) => {
		const status = document.querySelector("#status");
		const start = performance.now();
		document.querySelector("#rename").click();
		while (!status.textContent.startsWith("Renamed"))
			await new Promise((resolve) => setTimeout(resolve, 0));
		const took = performance.now() - start;
		if (status.textContent !== `Renamed ${n} of ${n}.`)
			throw new Error(status.textContent);
		return took;
	}, FILES));
	await context.close();

	const start = process.hrtime.bigint();
	for (const [i, file] of files.entries())
		spawnSync(console_, [file, path.join(dir, "out.8xp"), `N${i}`]);
	console60.push(Number(process.hrtime.bigint() - start) / 1e6);
}
await browser.close();
fs.rmSync(dir, {recursive: true});

const rows = [
	["page size", (fs.statSync(pagefile).size / 1000).toFixed(1) + " KB"],
	[`opening the page to ready, mean of ${ROUNDS}`, mean(ready).toFixed(1) + " ms"],
	[`${FILES} renames of 64 KiB programs in the page`, mean(page60).toFixed(1) + " ms"],
	[`${FILES} console runs, spawned from node`, mean(console60).toFixed(1) + " ms"],
	["the page's time over the console's", (mean(page60) / mean(console60)).toFixed(2)],
];
console.log(`page: ${pagefile}`);
console.log(`| ${"measure".padEnd(44)} | ${"figure".padStart(10)} |`);
console.log(`|${"-".repeat(46)}|${"-".repeat(12)}|`);
for (const [what, figure] of rows)
	console.log(`| ${what.padEnd(44)} | ${figure.padStart(10)} |`);
