// The site's page as an app that a Chromebook installs: on the site, it
// names its manifest and icons and registers the worker that keeps it for
// use offline (sw.js); files that the installed app is opened with, a
// .8xp double-clicked in the Files app, come into the list as if chosen.
// Only the site's copy holds this script, and a copy saved from the site
// and opened from disk asks for nothing.
"use strict";

(() => {
	const $ = (selector) => document.querySelector(selector);

	if (location.protocol === "https:" || location.protocol === "http:") {
		for (const [rel, href] of [["manifest", "manifest.webmanifest"],
			["icon", "icon-192.png"], ["apple-touch-icon", "icon-192.png"]]) {
			const link = document.createElement("link");
			link.rel = rel;
			link.href = href;
			document.head.append(link);
		}
		// Without it the page works the same, only not offline.
		navigator.serviceWorker?.register("sw.js").catch(() => {});
	}

	// Once the page is ready, as a student would choose them.
	function ready() {
		return new Promise((resolve) => {
			const html = document.documentElement;
			if (html.dataset.ready)
				return resolve();
			new MutationObserver((_, observer) => {
				observer.disconnect();
				resolve();
			}).observe(html, {attributeFilter: ["data-ready"]});
		});
	}

	async function open(handles) {
		// A file that cannot be read any more is left out.
		const files = (await Promise.allSettled(handles.map((handle) =>
			handle.getFile()))).filter((got) => got.status === "fulfilled");
		if (files.length === 0)
			return;
		await ready();
		const chosen = new DataTransfer();
		for (const {value} of files)
			chosen.items.add(value);
		const chooser = $("#files");
		chooser.files = chosen.files;
		chooser.dispatchEvent(new Event("change"));
	}

	// Chromium's File Handling, in the installed app alone.
	if ("launchQueue" in window)
		// eslint-disable-next-line compat/compat -- checked for above
		window.launchQueue.setConsumer((launched) => open(launched.files));
})();
