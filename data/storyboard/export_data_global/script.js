/* Style page of the storyboard export: a clip's still preview plays its animation while the pointer is on it. */

function SwapPreviewExtension(image, from, to) {
	if (!image || typeof image.getAttribute !== "function") {
		return;
	}
	var source = image.getAttribute("src");
	if (typeof source !== "string") {
		return;
	}
	var suffix = source.slice(source.length - from.length);
	if (suffix.toLowerCase() === from) {
		image.setAttribute("src", source.slice(0, source.length - from.length) + to);
	}
}

function ImageJPGToAnimGIF(image) {
	SwapPreviewExtension(image, ".jpg", ".gif");
}

function AnimGIFToImageJPG(image) {
	SwapPreviewExtension(image, ".gif", ".jpg");
}
