// Figures for the browser page, printed, not asserted: its size, the time
// from opening it to ready, and the time to rename 60 programs of 64 KiB in
// it (from pressing Rename until the 60th link shows) beside 60 runs of the
// console program spawned from node, measured side by side, round by round;
// then 200 programs of 64 KiB added, renamed and zipped, each in one click,
// and the memory of the browser's processes after each, over that of the
// page when ready.
//   node bench.mjs    (after the builds of the README's "In a browser")
import {spawnSync} from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import {console_, launch, openpage, pagefile, programfile, tempdir}
	from "./harness.mjs";

const ROUNDS = 10;
const FILES = 60;
const BATCH = 200;
const BATCHROUNDS = 3;

const mean = (xs) => xs.reduce((s, x) => s + x, 0) / xs.length;

const dir = tempdir();
const files = [];
for (let i = 0; i < BATCH; i++) {
	const file = path.join(dir, `B${i}.8xp`);
	fs.writeFileSync(file, programfile(64 * 1024, `B${i}`));
	files.push(file);
}
const batch = files.slice();
files.length = FILES;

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

// The time from an action on the page until its status line says done,
// and how many counts ("Renaming 57 of 200 files…") it showed meanwhile.
function until(page, act, done) {
	return page.evaluate(async ([act, done]) => {
		const status = document.querySelector("#status");
		const counts = new Set();
		const start = performance.now();
		document.querySelector(act).click();
		while (!status.textContent.startsWith(done)) {
			counts.add(status.textContent);
			await new Promise((resolve) => setTimeout(resolve, 0));
		}
		return {took: performance.now() - start,
			counts: [...counts].filter((text) => / of \d/.test(text)).length};
	}, [act, done]);
}

// The resident memory of all the browser's processes, in MB, once the
// page's garbage is collected: the files' bytes and Blobs lie outside its
// JavaScript heap, and Blobs in the browser's own process.
async function memory(page) {
	const cdp = await page.context().newCDPSession(page);
	await cdp.send("HeapProfiler.collectGarbage");
	await cdp.detach();
	const system = await browser.newBrowserCDPSession();
	const {processInfo} = await system.send("SystemInfo.getProcessInfo");
	await system.detach();
	let kb = 0;
	for (const {id} of processInfo) {
		const status = fs.readFileSync(`/proc/${id}/status`, "utf8");
		kb += Number(status.match(/^VmRSS:\s+(\d+)/m)[1]);
	}
	return kb / 1000;
}

const added = [];
const renamed = [];
const zipped = [];
const memories = {ready: [], added: [], renamed: [], zipped: []};
for (let round = 0; round < BATCHROUNDS; round++) {
	const {page, context} = await openpage(browser);
	memories.ready.push(await memory(page));
	const start = performance.now();
	await page.getByLabel("Program files").setInputFiles(batch);
	await page.waitForFunction((n) => document.querySelector("#status")
		.textContent.startsWith(`${n} files`), BATCH, {polling: 10});
	added.push(performance.now() - start);
	memories.added.push(await memory(page));
	renamed.push(await until(page, "#rename", "Renamed"));
	memories.renamed.push(await memory(page));
	const [download] = await Promise.all([page.waitForEvent("download"),
		until(page, "#all", "renamed.zip").then((done) => zipped.push(done))]);
	await download.path();
	memories.zipped.push(await memory(page));
	await context.close();
}
await browser.close();
fs.rmSync(dir, {recursive: true});

const rows = [
	["page size", (fs.statSync(pagefile).size / 1000).toFixed(1) + " KB"],
	[`opening the page to ready, mean of ${ROUNDS}`, mean(ready).toFixed(1) + " ms"],
	[`${FILES} renames of 64 KiB programs in the page`, mean(page60).toFixed(1) + " ms"],
	[`${FILES} console runs, spawned from node`, mean(console60).toFixed(1) + " ms"],
	["the page's time over the console's", (mean(page60) / mean(console60)).toFixed(2)],
	[`${BATCH} programs of 64 KiB added, mean of ${BATCHROUNDS}`,
		mean(added).toFixed(0) + " ms"],
	[`... renamed, in one click`, mean(renamed.map((r) => r.took)).toFixed(0) + " ms"],
	["... counts the status line showed meanwhile",
		mean(renamed.map((r) => r.counts)).toFixed(0)],
	[`... zipped (${(BATCH * 64 / 1024).toFixed(1)} MiB), in one click`,
		mean(zipped.map((z) => z.took)).toFixed(0) + " ms"],
	...["added", "renamed", "zipped"].map((stage) =>
		[`... browser memory over ready, ${stage}`,
			(mean(memories[stage]) - mean(memories.ready)).toFixed(0) + " MB"]),
];
console.log(`page: ${pagefile}`);
console.log(`| ${"measure".padEnd(44)} | ${"figure".padStart(10)} |`);
console.log(`|${"-".repeat(46)}|${"-".repeat(12)}|`);
for (const [what, figure] of rows)
	console.log(`| ${what.padEnd(44)} | ${figure.padStart(10)} |`);
