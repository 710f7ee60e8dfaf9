// The site's page, its manifest and icons kept for use offline, one release
// at a time. web/build/app.mjs puts in the release's files and each one's SHA-256,
// so that a new release is a new worker: installed while the old one still
// answers, it keeps every file of the new release or none (a file of
// other bytes, from a site half updated, fails it), then takes the place
// of the old one and drops its files. The page and the rest are asked of
// the site first, so that a visit with the network gets the release the
// site has now, and are answered from what is kept when it cannot be had.
"use strict";

// Each file by its name in the worker's folder ("" for the page), with
// its SHA-256.
const KEPT = new Map(/*@KEPT@*/[]);
const CACHE = "zirada-" + /*@RELEASE@*/"";
// How long the site may take to answer before what is kept is given.
const PATIENCE = 4000;

// The kept file that url stands for, as KEPT names it: the folder itself
// for its index.html.
function kept(url) {
	const at = new URL(url);
	at.hash = at.search = "";
	const {scope} = self.registration;
	if (!at.href.startsWith(scope))
		return null;
	const name = at.href.slice(scope.length);
	const file = name === "index.html" ? "" : name;
	return KEPT.has(file) ? file : null;
}

function hex(buffer) {
	return Array.from(new Uint8Array(buffer),
		(b) => b.toString(16).padStart(2, "0")).join("");
}

async function keep() {
	const fetched = await Promise.all([...KEPT].map(async ([file, sum]) => {
		// From the site, not from the browser's cache, which may hold the
		// last release's.
		const response = await fetch(new URL(file, self.registration.scope),
			{cache: "reload"});
		const bytes = await response.clone().arrayBuffer();
		if (!response.ok || hex(await crypto.subtle.digest("SHA-256", bytes)) !== sum)
			throw new Error(`${file || "index.html"} is not this release's`);
		return [file, response];
	}));
	// Kept only once all are had, and all or none.
	try {
		const cache = await caches.open(CACHE);
		await Promise.all(fetched.map(([file, response]) => cache.put(
			new URL(file, self.registration.scope), response)));
	} catch (error) {
		await caches.delete(CACHE);
		throw error;
	}
}

async function forget() {
	for (const name of await caches.keys())
		if (name.startsWith("zirada-") && name !== CACHE)
			await caches.delete(name);
}

self.addEventListener("install", (event) => {
	event.waitUntil(keep().then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
	event.waitUntil(forget().then(() => self.clients.claim()));
});

async function answer(file) {
	const url = new URL(file, self.registration.scope);
	const fresh = fetch(url, {cache: "no-cache"}).then((response) =>
		response.ok ? response : null, () => null);
	const late = new Promise((resolve) => setTimeout(resolve, PATIENCE, null));
	const got = await Promise.race([fresh, late]) ??
		await (await caches.open(CACHE)).match(url);
	if (!got)
		return Response.error();
	// A page may not be answered with a redirect followed elsewhere.
	return got.redirected ? new Response(got.body, got) : got;
}

self.addEventListener("fetch", (event) => {
	const file = event.request.method === "GET" ? kept(event.request.url) : null;
	if (file !== null)
		event.respondWith(answer(file));
});
