#pragma once

#include <string_view>

namespace corvadel {

// Shown in the main window when the game's view keeps crashing, in the start
// page's style. The shell shows it in place of the start page, so that Retry,
// a reload, goes back to the start page and so to the game.
inline constexpr std::string_view kCrashNoticeHtml = R"html(<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<title>Corvadel</title>
<style>
  body { margin: 0; height: 100vh; display: flex; flex-direction: column; align-items: center;
         justify-content: center; font-family: sans-serif; background: #1a1a2e; color: #eee; }
  button { padding: 12px 24px; font-size: 16px; cursor: pointer; border: none; border-radius: 4px;
           background: #4a90d9; color: #fff; }
</style>
</head>
<body>
<h1>The Game Could Not Be Started</h1>
<p>The game's view stopped unexpectedly several times in a row.</p>
<button onclick="location.reload()">Retry</button>
</body>
</html>
)html";

}  // namespace corvadel
