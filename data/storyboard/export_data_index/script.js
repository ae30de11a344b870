/* Index page of the storyboard export. The page works without scripts; this only marks that they run, so that a
   style sheet may tell the two cases apart. */

(function () {
	var root = document.documentElement;
	if (root && typeof root.className === "string" && root.className.indexOf("scripted") < 0) {
		root.className = root.className.length > 0 ? root.className + " scripted" : "scripted";
	}
})();
