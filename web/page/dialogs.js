// A question put in the page's own <dialog>, answered by one of its form's
// buttons. A browser without <dialog> (Firefox before 98) asks it in its
// own confirmation box instead, the first button's answer being OK; the
// page hears the answer the same way, as the dialog's returnValue when
// its "close" event comes.
function open(dialog) {
	dialog.returnValue = "";
	if ("showModal" in dialog) {
		// eslint-disable-next-line no-restricted-properties -- checked for above
		dialog.showModal();
		return;
	}
	const [yes, no] = dialog.querySelectorAll("button[value]");
	const asked = [...dialog.querySelectorAll("p")]
		.map((p) => p.textContent).join("\n");
	dialog.returnValue = window.confirm(asked) ? yes.value : no.value;
	dialog.dispatchEvent(new Event("close"));
}

export const dialogs = {open};
