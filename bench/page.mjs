// Figures for the browser page, printed, not asserted: its size, the time
// from opening it to ready, and the time to rename 60 programs of 64 KiB in
// it (from pressing Rename until the 60th link shows) beside 60 runs of the
// console program spawned from node, measured side by side, round by round;
// then two batches, 200 programs of 64 KiB and 1,000 of 1 KiB, each added,
// renamed and zipped in one click, with the memory of the browser's
// processes after each, over that of the page when ready, and the longest
// task the page ran meanwhile (the longest it could not answer a click).
// Each time is the mean of its rounds, with the fastest and the slowest;
// of the time to add, how much passed before the page heard of the files
// at all, while the browser made them, and of the longest task, the
// longest of the page's own, after the browser's.
//   node bench/page.mjs    (after the builds build/ and build-web/, as CONTRIBUTING.md gives them)
import {spawnSync} from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import {launch, visit} from "../web/test/support/driver.mjs";
import {programfile} from "../web/test/support/files.mjs";
import {console_, pagefile, tempdir} from "../web/test/support/paths.mjs";

const ROUNDS = 10;
const FILES = 60;
const BATCHES = [{n: 200, size: 64 * 1024}, {n: 1000, size: 1024}];
const BATCHROUNDS = 3;

const mean = (xs) => xs.reduce((s, x) => s + x, 0) / xs.length;

const dir = tempdir();
for (const batch of BATCHES) {
	batch.files = [];
	for (let i = 0; i < batch.n; i++) {
		const file = path.join(dir, `B${batch.size}-${i}.8xp`);
		fs.writeFileSync(file, programfile(batch.size, `B${i}`));
		batch.files.push(file);
	}
}
const files = BATCHES[0].files.slice(0, FILES);

const browser = await launch();
const ready = [];
const page60 = [];
const console60 = [];
for (let round = 0; round < ROUNDS; round++) {
	const {page, context} = await visit(browser);
	ready.push(await page.evaluate(() =>
		performance.getEntriesByName("ready")[0].startTime));
	await page.getByLabel("Program files").setInputFiles(files);
	await page.waitForFunction((n) =>
		document.querySelectorAll(".kind:not(:empty)").length === n, FILES);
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

// The longest task the page runs from now until the promise that
// longest() returns is awaited, in ms (0 where none took 50 ms or more):
// {all, own}, own of those that started once the page heard of the files
// chosen (window.heardat, in the page's clock), where it did: the task in
// which the browser makes the files is the browser's.
function watch(page) {
	return page.evaluate(() => {
		window.tasks = [];
		window.heardat = 0;
		window.watching = new PerformanceObserver((list) => {
			window.tasks.push(...list.getEntries());
		});
		window.watching.observe({type: "longtask"});
	});
}

async function longest(page) {
	return page.evaluate(async () => {
		await new Promise((resolve) => setTimeout(resolve, 100));
		window.tasks.push(...window.watching.takeRecords());
		window.watching.disconnect();
		const most = (tasks) => Math.max(0, ...tasks.map((task) => task.duration));
		return {all: most(window.tasks),
			own: most(window.tasks.filter((task) => task.startTime >= window.heardat))};
	});
}

// The time from an action on the page until its status line says done,
// how many counts ("Renaming 57 of 200 files…") it showed meanwhile, and
// the longest task it ran.
async function until(page, act, done) {
	await watch(page);
	const {took, counts} = await page.evaluate(async ([act, done]) => {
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
	return {took, counts, longest: await longest(page)};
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

// The memory once the page has settled after ready: the browser goes on
// growing for a moment after it, whatever the page then does.
async function settled(page) {
	let before = await memory(page);
	for (let tries = 0; tries < 20; tries++) {
		await new Promise((resolve) => setTimeout(resolve, 250));
		const now = await memory(page);
		if (Math.abs(now - before) < 1)
			return now;
		before = now;
	}
	return before;
}

for (const batch of BATCHES) {
	Object.assign(batch, {added: [], renamed: [], zipped: [],
		memories: {ready: [], added: [], renamed: [], zipped: []}});
	const {n, memories} = batch;
	for (let round = 0; round < BATCHROUNDS; round++) {
		const {page, context} = await visit(browser);
		memories.ready.push(await settled(page));
		await watch(page);
		await page.evaluate(() => document.querySelector("#files")
			.addEventListener("change", () => {
				window.heardat = performance.now();
				window.heard = performance.timeOrigin + window.heardat;
			}, {capture: true, once: true}));
		const start = performance.now();
		await page.getByLabel("Program files").setInputFiles(batch.files);
		await page.waitForFunction((n) => document.querySelector("#status")
			.textContent.startsWith(`${n.toLocaleString("en")} files`), n,
		{polling: 10});
		batch.added.push({took: performance.now() - start,
			heard: await page.evaluate(() => window.heard) -
				(performance.timeOrigin + start),
			longest: await longest(page)});
		memories.added.push(await memory(page));
		batch.renamed.push(await until(page, "#rename", "Renamed"));
		memories.renamed.push(await memory(page));
		const [download] = await Promise.all([page.waitForEvent("download"),
			until(page, "#all", "renamed.zip").then((done) =>
				batch.zipped.push(done))]);
		await download.path();
		memories.zipped.push(await memory(page));
		await context.close();
	}
}
await browser.close();
fs.rmSync(dir, {recursive: true});

const spread = (xs, unit) => `${mean(xs).toFixed(0)} ${unit} (${
	Math.min(...xs).toFixed(0)}–${Math.max(...xs).toFixed(0)})`;
const ms = (xs) => spread(xs, "ms");
const rows = [
	["page size", (fs.statSync(pagefile).size / 1000).toFixed(1) + " KB"],
	[`opening the page to ready, mean of ${ROUNDS}`, mean(ready).toFixed(1) + " ms"],
	[`${FILES} renames of 64 KiB programs in the page`, mean(page60).toFixed(1) + " ms"],
	[`${FILES} console runs, spawned from node`, mean(console60).toFixed(1) + " ms"],
	["the page's time over the console's", (mean(page60) / mean(console60)).toFixed(2)],
];
for (const batch of BATCHES) {
	const {n, size, memories} = batch;
	const mib = (n * size / 1024 / 1024).toFixed(1);
	rows.push(
		[`${n} programs of ${size / 1024} KiB added, mean of ${BATCHROUNDS}`,
			ms(batch.added.map((a) => a.took))],
		["... of which before the page heard of them",
			ms(batch.added.map((a) => a.heard))],
		["... renamed, in one click", ms(batch.renamed.map((r) => r.took))],
		["... counts the status line showed meanwhile",
			mean(batch.renamed.map((r) => r.counts)).toFixed(0)],
		[`... zipped (${mib} MiB), in one click`,
			ms(batch.zipped.map((z) => z.took))],
		...["added", "renamed", "zipped"].map((stage) =>
			[`... browser memory over ready, ${stage}`,
				spread(memories[stage].map((mb, i) => mb - memories.ready[i]), "MB")]),
		...["added", "renamed", "zipped"].map((stage) =>
			[`... longest task while ${stage}`,
				ms(batch[stage].map((s) => s.longest.all))]),
		["... the page's own while added",
			ms(batch.added.map((a) => a.longest.own))]);
}
console.log(`page: ${pagefile}`);
console.log(`| ${"measure".padEnd(44)} | ${"figure".padStart(22)} |`);
console.log(`|${"-".repeat(46)}|${"-".repeat(24)}|`);
for (const [what, figure] of rows)
	console.log(`| ${what.padEnd(44)} | ${figure.padStart(22)} |`);
