// How a person uses the page in the Chromium suites, by the roles and
// names that assistive technology finds (Playwright's locators): a row
// found by its file's name, files chosen and names typed, Rename pressed,
// what a row then shows and its download; the checks run in the page in
// either engine (axe-core's, sizes and lines); the console program each
// rename is compared with; and a web server for the site's tests.
import {spawnSync} from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import {createRequire} from "node:module";
import path from "node:path";
import {console_, tempdir} from "./paths.mjs";

// The console program's rename of source to newname, a string (passed in
// UTF-8, as a Linux shell would) or bytes (passed as they are, through
// python3, since node passes arguments as UTF-8): what it printed, its
// status and its file.
export function consolerename(source, newname) {
	const dir = tempdir();
	const dst = path.join(dir, "renamed");
	const name = Buffer.from(newname);
	const run = spawnSync("python3", ["-c",
		"import os, sys\n" +
		"os.execv(sys.argv[1], [sys.argv[1], sys.argv[2], sys.argv[3], " +
		"bytes.fromhex(sys.argv[4])])",
		console_, source, dst, name.toString("hex")]);
	const written = fs.existsSync(dst) ? fs.readFileSync(dst) : null;
	fs.rmSync(dir, {recursive: true});
	return {out: run.stdout.toString("latin1"), status: run.status, written};
}

// axe-core's WCAG 2.1 A and AA rules on the page as it is now: the
// violations, each as its rule and the first element it found.
const axesource = fs.readFileSync(
	createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

export async function violations(page) {
	await page.evaluate(axesource);
	return page.evaluate(async () => {
		const results = await window.axe.run(document, {runOnly:
			["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"]});
		return results.violations.map((v) =>
			`${v.id}: ${v.nodes[0]?.html ?? ""} ${v.nodes[0]?.failureSummary ?? ""}`);
	});
}

// How a person uses the page: the row of a chosen file, choosing files and
// typing their names, pressing Rename, and what a row then offers.
export function rowof(page, file) {
	return page.getByRole("listitem").filter({
		has: page.getByRole("heading", {name: path.basename(file)}),
	}).first();
}

// Opens what the row of a file says at length, as a person would, from
// the Details button on its line.
export async function opened(page, file) {
	const row = rowof(page, file);
	const more = row.getByRole("button",
		{name: `Details of ${path.basename(file)}`, exact: true});
	if (await more.getAttribute("aria-expanded") !== "true")
		await more.click();
	return row;
}

// The buttons a row shows, by name, but its Details.
export function rowbuttons(row) {
	return row.getByRole("button", {name: /^(?!Details of )/});
}

// Run in the page (by either driver): whether leaving it now would ask
// the browser's own question first.
export function asksbeforeleaving() {
	const leaving = new Event("beforeunload", {cancelable: true});
	window.dispatchEvent(leaving);
	return leaving.defaultPrevented;
}

// Run in the page (by either driver): each control or link shown that is
// smaller than 24 by 24 CSS px, and how many lines each row's line takes,
// its items grouped by where their middles are (they are centred on the
// line they share).
export function targets() {
	const shown = (e) => e.getClientRects().length > 0;
	const small = [...document.querySelectorAll("button, input, select, summary, a")]
		.filter(shown).map((e) => [e, e.getBoundingClientRect()])
		.filter(([, r]) => r.width < 24 || r.height < 24)
		.map(([e, r]) => `${e.outerHTML.slice(0, 60)} ${r.width}x${r.height}`);
	const lines = [...document.querySelectorAll("#rows > li")].map((row) => {
		const middles = [];
		for (const e of row.querySelectorAll(".line h2, .kind, .line button, .line input, .line a")) {
			if (!shown(e))
				continue;
			const r = e.getBoundingClientRect();
			const middle = r.top + r.height / 2;
			if (!middles.some((m) => Math.abs(m - middle) < 6))
				middles.push(middle);
		}
		return [row.querySelector(".file").textContent, middles.length];
	});
	return {small, lines};
}

// Chooses files, waits until each says what it is, and types each one's
// new name (none for a name that is null).
export async function choose(page, files, names = []) {
	await page.getByLabel("Program files").setInputFiles(files);
	for (const [i, file] of files.entries()) {
		const name = typeof file === "string" ? path.basename(file) : file.name;
		const row = rowof(page, name);
		await row.locator(".kind").filter({hasText: /./}).waitFor();
		if (names[i] != null)
			await row.getByRole("textbox", {name: `New name for ${name}`,
				exact: true}).fill(names[i]);
	}
}

// Presses the main button, whose accessible name starts with Rename, and
// waits for the outcome it announces.
export async function renameall(page) {
	const before = await page.getByRole("status").textContent();
	await page.getByRole("button", {name: "Rename", exact: true}).click();
	await page.waitForFunction((before) => {
		const now = document.querySelector("[role=status]").textContent;
		return now !== before && now.startsWith("Renamed");
	}, before);
}

// What a row shows after the rename, in its Details opened, and the bytes
// of its download.
export async function outcome(page, file) {
	const row = await opened(page, file);
	const shown = {
		outcome: await row.locator(".outcome").textContent(),
		out: await row.locator(".out").textContent(),
		exit: await row.locator(".exit").textContent(),
		// The line on sending it, where the row shows one.
		send: await row.locator(".send").evaluate((e) => e.hidden)
			? null : await row.locator(".send").textContent(),
	};
	const link = row.getByRole("link", {name: /^Download /});
	if (await link.count() === 0 || !await link.isVisible())
		return {...shown, written: null};
	const [download] = await Promise.all([
		page.waitForEvent("download"),
		link.click(),
	]);
	return {
		...shown,
		link: await link.textContent(),
		filename: download.suggestedFilename(),
		written: fs.readFileSync(await download.path()),
	};
}

// A web server of the files in site.root, on the loopback, as a host serves
// a site; with site.down set, it drops every connection, as when the
// network is gone. Close it with site.close().
export async function serve(root) {
	const types = {".html": "text/html; charset=utf-8", ".js": "text/javascript",
		".png": "image/png", ".webmanifest": "application/manifest+json"};
	const site = {root, down: false, hits: []};
	const server = http.createServer((request, response) => {
		if (site.down)
			return request.socket.destroy();
		let name = decodeURIComponent(new URL(request.url, "http://host").pathname);
		site.hits.push(name);
		if (name.endsWith("/"))
			name += "index.html";
		const file = path.join(site.root, path.normalize(name));
		if (!file.startsWith(site.root) || !fs.statSync(file, {throwIfNoEntry: false})?.isFile()) {
			response.writeHead(404).end();
			return;
		}
		response.writeHead(200, {"content-type":
			types[path.extname(file)] ?? "application/octet-stream"});
		response.end(fs.readFileSync(file));
	});
	await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
	// localhost, which browsers take as secure as https.
	site.origin = `http://localhost:${server.address().port}`;
	site.close = () => {
		server.closeAllConnections();
		server.close();
	};
	return site;
}
