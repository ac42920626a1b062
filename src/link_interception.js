// Injected at the start of every top-level page of the main window, before the
// page's own scripts. Sends outside links, new-window requests and the payment
// provider's pages to the default browser by navigating to the action URL,
// which the navigation policy recognises and cancels.
(function () {
  var ACTION_URL = "@GAME_URL@__shell_action__/open_external?url=";
  var PAYMENT_DOMAIN = "@PAYMENT_DOMAIN@";
  var SITE_DOMAIN = "@SITE_DOMAIN@";
  var HOSTING_DOMAIN = "@HOSTING_DOMAIN@";

  // The same substring tests as the navigation policy, so both agree on what is outside.
  function isOutside(text) {
    var onGameHost = text.indexOf(SITE_DOMAIN) !== -1 || text.indexOf(HOSTING_DOMAIN) !== -1 ||
      text.indexOf("localhost") !== -1;
    return !onGameHost && (text.indexOf("http://") === 0 || text.indexOf("https://") === 0);
  }

  function isPayment(text) {
    return text.indexOf(PAYMENT_DOMAIN) !== -1;
  }

  function openExternal(url) {
    if (typeof url !== "string" || url === "") return;
    window.location.href = ACTION_URL + encodeURIComponent(url);
  }

  var origOpen = window.open;

  window.open = function (url, target, features) {
    if (typeof url === "string" && url !== "") {
      var isStripe = isPayment(url);
      var isExternal = (target !== undefined && target !== null && String(target).indexOf("blank") !== -1) ||
        isOutside(url);
      if (isStripe || isExternal) {
        openExternal(url);
        return { closed: false, focus: function () {}, close: function () {} };
      }
    }
    return origOpen ? origOpen.apply(this, arguments) : null;
  };

  // Capturing, so that it runs before the page's own handlers.
  document.addEventListener("click", function (event) {
    var target = event.target;
    var link = target && typeof target.closest === "function" ? target.closest("a") : null;
    // An SVG link's href is not a string: it resolves nothing to test.
    if (!link || typeof link.href !== "string" || link.href === "") return;
    var isStripe = isPayment(link.href);
    var isExternal = link.getAttribute("target") === "_blank" || isOutside(link.href);
    if (isStripe || isExternal) {
      event.preventDefault();
      event.stopPropagation();
      openExternal(link.href);
    }
  }, true);

  window.__CORVADEL_DESKTOP__ = { openExternal: openExternal };
})();
