// The download site that dist/site.sh writes, served over http on the
// loopback as a web host would, and visited as a person would: the front
// page renames a real file as the console program does, and every link to
// lib/ gives the file that lib/SHA256SUMS lists; it installs as an app, and
// opens with the network gone. Nothing may be requested from anywhere
// else, and the console must show no error. Skipped unless ZIRADA_SITE
// names the site's folder.
import assert from "node:assert/strict";
import {spawn} from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import {after, before, test} from "node:test";
import {launch, profile, watch} from "./support/driver.mjs";
import {choose, consolerename, outcome, renameall} from "./support/harness.mjs";
import {example} from "./support/paths.mjs";

const site = process.env.ZIRADA_SITE;
let server, origin, browser;

// python3's own server, on a port the system picks.
function serve(dir) {
	return new Promise((resolve, reject) => {
		const child = spawn("python3",
			["-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", dir],
			{stdio: ["ignore", "pipe", "inherit"]});
		child.on("error", reject);
		child.stdout.on("data", (data) => {
			const port = /port (\d+)/.exec(data.toString())?.[1];
			if (port)
				resolve({child, origin: `http://127.0.0.1:${port}`});
		});
	});
}

before(async () => {
	if (!site)
		return;
	({child: server, origin} = await serve(site));
	browser = await launch();
});
after(async () => {
	await browser?.close();
	server?.kill();
});

test("the site, served over http", {skip: !site && "ZIRADA_SITE is not set"},
	async () => {
		const context = await browser.newContext({acceptDownloads: true});
		const requests = [];
		context.on("request", (request) => requests.push(request.url()));
		const page = await context.newPage();
		const problems = watch(page);

		const answer = await page.goto(origin + "/");
		assert.equal(answer.status(), 200);
		await page.waitForFunction(() => document.documentElement.dataset.ready);

		await choose(page, [example], ["WORLD"]);
		await renameall(page);
		const got = await outcome(page, example);
		const want = consolerename(example, "WORLD");
		assert.equal(got.out, want.out);
		assert.deepEqual(got.written, want.written);

		// Every file of lib/ by its bare name, as a browser saves it.
		const lib = path.join(site, "lib");
		const sums = new Map(fs.readFileSync(path.join(lib, "SHA256SUMS"), "utf8")
			.trim().split("\n").map((line) => line.split(/ +/).reverse()));
		assert.deepEqual([...sums.keys()].sort(),
			fs.readdirSync(lib).filter((file) => file !== "SHA256SUMS").sort());
		// The page links to each release file; the help text's two
		// addresses are copies of two of them.
		const links = await page.locator('a[href^="lib/"]').evaluateAll(
			(all) => all.map((link) => link.getAttribute("href")));
		assert.deepEqual(links.filter((href) => href !== "lib/SHA256SUMS").sort(),
			[...sums.keys()].filter((file) => !/^zirada\.(zip|tar\.gz)$/.test(file))
				.map((file) => "lib/" + file).sort());
		for (const file of links) {
			const link = page.locator(`a[href="${file}"]`);
			// Said beside the link: which system the package is for.
			if (/\.(zip|tar\.gz|deb)$/.test(file) && !file.endsWith("-src.tar.gz"))
				assert.match(await link.locator("xpath=..").textContent(),
					/Windows|Linux|Debian/);
			const [download] = await Promise.all([
				page.waitForEvent("download"),
				link.click(),
			]);
			const bytes = fs.readFileSync(await download.path());
			const name = file.slice("lib/".length);
			if (name !== "SHA256SUMS")
				assert.equal(crypto.createHash("sha256").update(bytes).digest("hex"),
					sums.get(name), `${file} as downloaded`);
		}

		const outside = requests.filter((url) => !url.startsWith(origin + "/") &&
			!url.startsWith("blob:") && !url.startsWith("data:"));
		assert.deepEqual(outside, [], "requests that left the site");
		assert.deepEqual(problems, [], "errors in the console");
		await context.close();
	});

test("the site's page installs as an app and opens offline",
	{skip: !site && "ZIRADA_SITE is not set"}, async (t) => {
		const context = await profile();
		t.after(() => context.close());
		const page = context.pages()[0] ?? await context.newPage();
		const problems = watch(page);
		await page.goto(origin + "/");
		await page.waitForFunction(() => document.documentElement.dataset.ready);
		assert.equal(await page.evaluate(async () => {
			const {active} = await navigator.serviceWorker.ready;
			if (active.state !== "activated")
				await new Promise((resolve) => active.addEventListener("statechange",
					() => active.state === "activated" && resolve()));
			return active.scriptURL;
		}), origin + "/sw.js");
		const cdp = await context.newCDPSession(page);
		assert.deepEqual((await cdp.send("Page.getInstallabilityErrors"))
			.installabilityErrors, []);
		const manifest = await cdp.send("Page.getAppManifest");
		assert.equal(manifest.url, origin + "/manifest.webmanifest");
		assert.deepEqual(manifest.errors, []);
		await context.setOffline(true);
		await page.reload();
		await page.waitForFunction(() => document.documentElement.dataset.ready);
		assert.equal(await page.evaluate(() => document.documentElement.dataset.ready),
			"yes");
		assert.deepEqual(problems, [], "errors in the console");
	});
