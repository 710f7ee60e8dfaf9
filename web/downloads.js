// What the page gives back: each renamed file as a link that saves it.
"use strict";

const downloads = (() => {
	const $ = (selector, root = document) => root.querySelector(selector);

	// What to call the download: the name the calculator will show, with
	// the source's ending, and characters a file name cannot hold
	// replaced.
	function name(shown, source) {
		const dot = source.lastIndexOf(".");
		const ending = dot > 0 ? source.slice(dot) : ".8xp";
		// eslint-disable-next-line no-control-regex
		let base = shown.replace(/[\u0000-\u001f\u007f<>:"/\\|?*]/g, "_");
		base = base.replace(/^[ .]+|[ .]+$/g, "");
		if (base === "")
			base = (dot > 0 ? source.slice(0, dot) : source) + "-renamed";
		return base + ending;
	}

	// Takes away the row's outcome, and its download's address with it.
	function hide(row) {
		const link = $(".download", row.element);
		if (link.href.startsWith("blob:"))
			URL.revokeObjectURL(link.href);
		link.removeAttribute("href");
		link.hidden = true;
		$(".send", row.element).hidden = true;
		$(".result", row.element).hidden = true;
	}

	// The file the program wrote as a link that saves it under name
	// however it is opened: clicked, middle-clicked, saved, long-pressed.
	function offer(row, written, name) {
		const link = $(".download", row.element);
		link.href = URL.createObjectURL(new Blob([written],
			{type: "application/octet-stream"}));
		link.download = name;
		link.textContent = words.say("download", {name});
		link.hidden = false;
	}

	return {name, hide, offer};
})();
