// Makes the site's page an app that a browser installs: the page with the
// script that names its manifest and registers its worker (app.js), and a
// content security policy that allows those and its icons from the site
// itself; the manifest; the worker (sw.js), holding each file it keeps by
// its SHA-256; and the icons, icon.svg rendered by rsvg-convert, the
// maskable one drawn at 80% on its background so that any mask leaves all
// of it. The same page gives the same bytes.
//   node web/build/app.mjs PAGE OUT
import {spawnSync} from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import {fileURLToPath} from "node:url";

// What ships in the page, read from the folder beside this one.
const shipped = path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "page");
const [pagefile, out] = process.argv.slice(2);
if (!out) {
	console.error("usage: node web/build/app.mjs PAGE OUT");
	process.exit(2);
}

function fail(why) {
	console.error(`web/build/app.mjs: ${why}`);
	process.exit(1);
}

// text with the one match of pattern (a string, or a regular expression)
// replaced.
function once(text, pattern, replace) {
	const n = typeof pattern === "string" ? text.split(pattern).length - 1
		: (text.match(new RegExp(pattern, "g")) ?? []).length;
	if (n !== 1)
		fail(`${n} of ${pattern}, not one`);
	return text.replace(pattern, replace);
}

const read = (name) => fs.readFileSync(path.join(shipped, name), "utf8");
const manifest = read("manifest.webmanifest");
const {theme_color: light, user_preferences: {color_scheme_dark: {theme_color: dark}}} =
	JSON.parse(manifest);

function policy(content) {
	const directives = content.split(";").map((d) => d.trim()).filter(Boolean);
	const img = directives.findIndex((d) => d.startsWith("img-src "));
	if (img < 0)
		fail("the page's policy has no img-src");
	directives[img] += " 'self'";
	directives.push("manifest-src 'self'", "worker-src 'self'");
	return directives.join("; ");
}

function page(html) {
	html = once(html, /(<meta http-equiv="Content-Security-Policy" content=")([^"]*)(">)/,
		(_, before, content, after) => before + policy(content) + after);
	html = once(html, /<\/head>/, () =>
		`<meta name="theme-color" content="${light}" media="(prefers-color-scheme: light)">\n` +
		`<meta name="theme-color" content="${dark}" media="(prefers-color-scheme: dark)">\n` +
		"</head>");
	const script = read("app.js");
	if (script.toLowerCase().includes("</s"))
		fail("app.js holds \"</s\", which would end its element");
	return once(html, /<\/body>/, () => `<script>\n${script}</script>\n</body>`);
}

function render(svg, size) {
	const made = spawnSync("rsvg-convert", ["-w", size, "-h", size],
		{input: svg, maxBuffer: 1 << 24});
	if (made.error)
		fail("no rsvg-convert (Debian package librsvg2-bin)");
	if (made.status !== 0)
		fail(`rsvg-convert: ${made.stderr}`);
	return made.stdout;
}

const icon = read("icon.svg");
const background = icon.match(/<rect width="512" height="512" rx="\d+" fill="(#[0-9a-f]{6})"\/>/)?.[1] ??
	fail("icon.svg does not begin with its background");
const drawing = icon.replace(/^<svg[^>]*>/, "").replace(/<\/svg>\s*$/, "")
	.replace(/<!--[^]*?-->\n?/g, "");
const maskable = '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 512 512">\n' +
	`<rect width="512" height="512" fill="${background}"/>\n` +
	`<g transform="translate(51.2 51.2) scale(0.8)">${drawing}</g>\n</svg>\n`;

const files = new Map([
	["index.html", page(fs.readFileSync(pagefile, "utf8"))],
	["manifest.webmanifest", manifest],
	["icon-192.png", render(icon, 192)],
	["icon-512.png", render(icon, 512)],
	["maskable-512.png", render(maskable, 512)],
]);
const sha256 = (bytes) => crypto.createHash("sha256").update(bytes).digest("hex");
const kept = [...files].map(([name, bytes]) =>
	[name === "index.html" ? "" : name, sha256(bytes)]);
const release = sha256(kept.map(([name, sum]) => `${sum} ${name}\n`).join("")).slice(0, 16);
let worker = read("sw.js");
worker = once(worker, "/*@KEPT@*/[]", () => JSON.stringify(kept));
worker = once(worker, '/*@RELEASE@*/""', () => JSON.stringify(release));
files.set("sw.js", worker);

fs.mkdirSync(out, {recursive: true});
for (const [name, bytes] of files)
	fs.writeFileSync(path.join(out, name), bytes);
