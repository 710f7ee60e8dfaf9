// What the build packed into an element of the page (deflated, in base64:
// the program's WebAssembly, the catalogues besides English), unpacked by
// the browser where it can, and by inflate.js where it cannot.
import {inflate} from "./inflate.js";

export function unpack(selector) {
	const text = atob(document.querySelector(selector).textContent.trim());
	const bytes = new Uint8Array(text.length);
	for (let i = 0; i < text.length; i++)
		bytes[i] = text.charCodeAt(i);
	if (typeof DecompressionStream !== "function")
		return new Response(inflate(bytes));
	return new Response(new Blob([bytes]).stream()
		// eslint-disable-next-line compat/compat -- checked for above
		.pipeThrough(new DecompressionStream("deflate")));
}
