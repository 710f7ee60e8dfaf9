// The site's page as an app, as web/build/app.mjs makes it of the page built
// here, served over http on the loopback to Chromium with a profile of its
// own: installable with no error, kept by its worker and working with the
// network gone, replaced by the next release on the next visit and never
// mixed with it, opening the files the installed app is given; and the
// packaged page, served the same way, asking for nothing and registering
// no worker.
import assert from "node:assert/strict";
import {spawnSync} from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import {after, before, describe, test} from "node:test";
import {pathToFileURL} from "node:url";
import Ajv from "ajv";
import {launch, profile, watch} from "./support/driver.mjs";
import {files, programfile} from "./support/files.mjs";
import {choose, consolerename, outcome, renameall, rowof, serve, violations}
	from "./support/harness.mjs";
import {example, pagefile, project, tempdir} from "./support/paths.mjs";

const web = path.join(project, "web");
const norsvg = spawnSync("rsvg-convert", ["--version"]).error &&
	"no rsvg-convert (Debian package librsvg2-bin), which draws the icons";
const sha256 = (bytes) => crypto.createHash("sha256").update(bytes).digest("hex");

let dir, site;
// A release's site, as app.mjs makes it of a page: its folder and each
// file it holds, by name.
function release(name, html) {
	const page = path.join(dir, `${name}.html`);
	fs.writeFileSync(page, html);
	const out = path.join(dir, name);
	const ran = spawnSync("node", [path.join(web, "build", "app.mjs"), page, out]);
	assert.equal(ran.status, 0, ran.stderr.toString());
	return {dir: out, files: new Map(fs.readdirSync(out).map((file) =>
		[file, fs.readFileSync(path.join(out, file))]))};
}
let one, two, three, version;
before(async () => {
	if (norsvg)
		return;
	dir = tempdir();
	const html = fs.readFileSync(pagefile, "utf8");
	version = html.match(/zirada (\d+(?:\.\d+)+), free software/)[1];
	one = release("one", html);
	two = release("two", html.replaceAll(`zirada ${version}`, `zirada ${version}.1`));
	three = release("three", html.replaceAll(`zirada ${version}`, `zirada ${version}.2`));
	site = await serve(one.dir);
});
after(() => {
	site?.close();
	if (dir)
		fs.rmSync(dir, {recursive: true});
});

const ready = (page) =>
	page.waitForFunction(() => document.documentElement.dataset.ready === "yes");
const footer = (page) => page.locator("footer").textContent();

// Each file that the page's worker keeps, by name, with its SHA-256; and
// under which release.
function keeping(page) {
	return page.evaluate(async () => {
		const names = await caches.keys();
		const kept = {};
		for (const name of names) {
			const cache = await caches.open(name);
			for (const request of await cache.keys()) {
				const bytes = await (await cache.match(request)).arrayBuffer();
				const sum = await crypto.subtle.digest("SHA-256", bytes);
				kept[new URL(request.url).pathname.slice(1) || "index.html"] =
					Array.from(new Uint8Array(sum), (b) => b.toString(16)
						.padStart(2, "0")).join("");
			}
		}
		return {names, kept};
	});
}

function keeps(release) {
	return Object.fromEntries([...release.files].filter(([file]) => file !== "sw.js")
		.map(([file, bytes]) => [file, sha256(bytes)]));
}

// The page's worker once it is active, and the page under it.
async function activated(page) {
	await page.evaluate(async () => {
		const {active} = await navigator.serviceWorker.ready;
		if (active.state !== "activated")
			await new Promise((resolve) => active.addEventListener("statechange",
				() => active.state === "activated" && resolve()));
	});
}

// Until the worker of the release whose page says want keeps it alone:
// each step there (a new worker found, installed, activated, the page
// claimed) is an event, heard before what is kept is looked at again.
async function replaced(page, want) {
	await page.evaluate(async (want) => {
		const registration = await navigator.serviceWorker.getRegistration();
		const keptalone = async () => {
			const names = await caches.keys();
			const kept = names.length === 1 &&
				await (await caches.open(names[0])).match("./");
			return kept && (await kept.text()).includes(want);
		};
		for (;;) {
			const step = new Promise((resolve) => {
				registration.addEventListener("updatefound", resolve, {once: true});
				navigator.serviceWorker.addEventListener("controllerchange", resolve,
					{once: true});
				for (const worker of [registration.installing, registration.waiting,
					registration.active])
					if (worker && worker.state !== "activated")
						worker.addEventListener("statechange", resolve, {once: true});
			});
			if (await keptalone())
				return;
			await step;
		}
	}, want);
}

async function offline(page, cdp, gone) {
	site.down = gone;
	await cdp.send("Network.emulateNetworkConditions", {offline: gone,
		latency: 0, downloadThroughput: -1, uploadThroughput: -1});
}

describe("the site's page as an app", {skip: norsvg}, () => {
	test("its manifest, worker and icons, the same bytes from the same page",
		() => {
			const manifest = JSON.parse(one.files.get("manifest.webmanifest"));
			const ajv = new Ajv({allErrors: true, strict: true});
			const valid = ajv.compile(JSON.parse(fs.readFileSync(
				path.join(web, "test", "support", "manifest.schema.json"), "utf8")));
			assert.ok(valid(manifest), ajv.errorsText(valid.errors));
			// Each icon is the PNG of the size it is said to be.
			for (const icon of manifest.icons) {
				const png = one.files.get(icon.src);
				assert.equal(png.subarray(1, 4).toString(), "PNG");
				assert.equal(`${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`, icon.sizes);
			}
			assert.deepEqual(manifest.icons.map((icon) => icon.purpose).sort(),
				["any", "any", "maskable"]);
			assert.deepEqual([...one.files.keys()].sort(), ["icon-192.png", "icon-512.png",
				"index.html", "manifest.webmanifest", "maskable-512.png", "sw.js"]);
			const again = release("again", fs.readFileSync(pagefile));
			assert.deepEqual(again.files, one.files);
			// Only the site's copy names them, and its policy allows
			// them from the site alone.
			const policy = (html) => html.toString()
				.match(/http-equiv="Content-Security-Policy" content="([^"]*)"/)[1];
			assert.equal(policy(one.files.get("index.html")),
				policy(fs.readFileSync(pagefile)).replace(/img-src [^;]*/, "$& 'self'") +
				"; manifest-src 'self'; worker-src 'self'");
			assert.doesNotMatch(fs.readFileSync(pagefile, "utf8"),
				/manifest\.webmanifest|sw\.js|serviceWorker/);
		});

	test("installs with no error, opens with the network gone, and gives way " +
		"to the next release on the next visit, never mixed", async (t) => {
		const context = await profile();
		t.after(() => context.close());
		const page = context.pages()[0] ?? await context.newPage();
		const errors = watch(page);
		const cdp = await context.newCDPSession(page);
		await page.goto(site.origin + "/");
		await ready(page);
		await activated(page);
		assert.deepEqual((await cdp.send("Page.getInstallabilityErrors"))
			.installabilityErrors, []);
		const manifest = await cdp.send("Page.getAppManifest");
		assert.equal(manifest.url, `${site.origin}/manifest.webmanifest`);
		assert.deepEqual(manifest.errors, []);
		assert.deepEqual(await violations(page), []);
		assert.deepEqual(await keeping(page), {names: [await page.evaluate(() =>
			caches.keys().then(([name]) => name))], kept: keeps(one)});

		// No network: the page the worker kept, which renames as the
		// console program does.
		await offline(page, cdp, true);
		await page.reload();
		await ready(page);
		assert.match(await footer(page), new RegExp(`zirada ${version},`));
		const chosen = files(t, {"HELLO.8xp": fs.readFileSync(example)});
		await choose(page, chosen, ["WORLD"]);
		await renameall(page);
		const got = await outcome(page, chosen[0]);
		const want = consolerename(chosen[0], "WORLD");
		assert.equal(got.out, want.out);
		assert.deepEqual(got.written, want.written);

		// The next release on the site: the next visit has it, and the
		// worker then keeps it alone.
		site.root = two.dir;
		await offline(page, cdp, false);
		await page.reload();
		await ready(page);
		assert.match(await footer(page), new RegExp(`zirada ${version}\\.1,`));
		await replaced(page, `zirada ${version}.1,`);
		const kept = await keeping(page);
		assert.deepEqual(kept.kept, keeps(two));
		await offline(page, cdp, true);
		await page.reload();
		await ready(page);
		assert.match(await footer(page), new RegExp(`zirada ${version}\\.1,`));

		// A site half updated, whose worker is a release ahead of its
		// page: the new worker keeps nothing, and the one before stays.
		site.root = path.join(dir, "half");
		fs.cpSync(two.dir, site.root, {recursive: true});
		fs.copyFileSync(path.join(three.dir, "sw.js"), path.join(site.root, "sw.js"));
		await offline(page, cdp, false);
		await page.reload();
		await ready(page);
		assert.equal(await page.evaluate(async () => {
			const registration = await navigator.serviceWorker.getRegistration();
			await registration.update().catch(() => {});
			const worker = registration.installing ?? registration.waiting;
			if (worker && worker.state !== "redundant")
				await new Promise((resolve) => worker.addEventListener("statechange",
					() => ["redundant", "activated"].includes(worker.state) && resolve()));
			return worker?.state;
		}), "redundant");
		assert.deepEqual(await keeping(page), kept);
		assert.deepEqual(errors, []);
	});

	test("files the installed app is opened with become rows, several at once",
		async (t) => {
			site.root = one.dir;
			const context = await profile();
			t.after(() => context.close());
			const page = context.pages()[0] ?? await context.newPage();
			await page.goto(site.origin + "/");
			await ready(page);
			await activated(page);
			const browser = await context.newCDPSession(page);
			const manifestId = site.origin + "/";
			await browser.send("PWA.install", {manifestId,
				installUrlOrBundleUrl: site.origin + "/"});
			const opened = files(t, {"HELLO.8xp": fs.readFileSync(example),
				"OTHER.8xp": programfile(300, "OTHER")});
			await browser.send("PWA.launchFilesInApp", {manifestId, files: opened});
			// In the app's window, however the browser shows it.
			const shown = async () => {
				for (const app of context.pages())
					if (await app.locator(".row .kind").filter({hasText: /./}).count() === 2)
						return app;
				return null;
			};
			let app = null;
			for (let tries = 0; app === null && tries < 100; tries++) {
				app = await shown();
				if (app === null)
					await new Promise((resolve) => setTimeout(resolve, 100));
			}
			assert.ok(app, "no window shows the two files");
			assert.deepEqual(await app.locator(".row .file").allTextContents(),
				["HELLO.8xp", "OTHER.8xp"]);
			assert.equal(await app.getByRole("status").textContent(),
				"2 files: 2 programs.");
			await rowof(app, "HELLO.8xp").getByRole("textbox").fill("WORLD");
			await renameall(app);
			assert.deepEqual((await outcome(app, "HELLO.8xp")).written,
				consolerename(opened[0], "WORLD").written);

			// A file of each calculator ending the manifest names is
			// the app's to open, and comes into the same list; a ZIP is
			// the app's too, and a text file is not.
			const handlers = JSON.parse(one.files.get("manifest.webmanifest")).file_handlers;
			const endings = handlers.flatMap((handler) =>
				Object.values(handler.accept).flat()).filter((e) => e !== ".zip");
			const each = files(t, Object.fromEntries(endings.map((ending, i) =>
				[`E${i}${ending}`, programfile(100 + i, `E${i}`)])));
			await browser.send("PWA.launchFilesInApp", {manifestId, files: each});
			await app.locator(".row .kind").filter({hasText: /./})
				.nth(2 + endings.length - 1).waitFor();
			assert.deepEqual(await app.locator(".row .file").allTextContents(),
				["HELLO.8xp", "OTHER.8xp", ...each.map((file) => path.basename(file))]);
			const [zip, text] = files(t, {"ALL.zip": "PK\x05\x06" + "\0".repeat(18),
				"NOTES.txt": "notes"});
			await browser.send("PWA.launchFilesInApp", {manifestId, files: [zip]});
			await assert.rejects(browser.send("PWA.launchFilesInApp",
				{manifestId, files: [text]}), /not supported/);
		});

	test("the packaged page, over http or opened from disk, and the site's " +
		"copy saved to disk ask for nothing and register no worker", async (t) => {
		const browser = await launch();
		t.after(() => browser.close());
		const packaged = path.join(dir, "packaged");
		fs.mkdirSync(packaged, {recursive: true});
		fs.copyFileSync(pagefile, path.join(packaged, "zirada.html"));
		const saved = path.join(dir, "saved");
		fs.mkdirSync(saved, {recursive: true});
		fs.writeFileSync(path.join(saved, "zirada.html"), one.files.get("index.html"));
		site.root = packaged;
		for (const url of [`${site.origin}/zirada.html`,
			pathToFileURL(path.join(packaged, "zirada.html")).href,
			pathToFileURL(path.join(saved, "zirada.html")).href]) {
			const context = await browser.newContext();
			const requests = [];
			context.on("request", (request) => requests.push(request.url()));
			const page = await context.newPage();
			const errors = watch(page);
			await page.goto(url);
			await ready(page);
			await new Promise((resolve) => setTimeout(resolve, 500));
			assert.deepEqual(requests, [url], url);
			assert.deepEqual(await page.evaluate(async () => [
				(await navigator.serviceWorker?.getRegistrations()
					.catch(() => []) ?? []).length,
				document.querySelectorAll("link[rel=manifest], link[rel=icon]").length,
			]), [0, 0], url);
			assert.deepEqual(errors, [], url);
			await context.close();
		}
	});
});
