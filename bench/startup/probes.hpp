#pragma once

#include <string>
#include <string_view>

// The scripts the start-up benchmark runs in a window, as bodies of async functions.
namespace dorvale::bench {

/// Answers null while the window still shows its blank first document; then waits for the
/// page's first contentful paint and answers {"paint": wall-clock milliseconds of the paint
/// (performance.timeOrigin + the entry's startTime), "url", "heading": the first h1's text}.
inline constexpr std::string_view PAINT_PROBE = R"JS(
if (document.URL === "" || document.URL === "about:blank") return null;
const startTime = await new Promise((resolve, reject) => {
  const timer = setTimeout(() => reject(new Error("no first contentful paint in 60 s")), 60000);
  new PerformanceObserver((list, observer) => {
    const entry = list.getEntriesByName("first-contentful-paint")[0];
    if (!entry) return;
    observer.disconnect();
    clearTimeout(timer);
    resolve(entry.startTime);
  }).observe({ type: "paint", buffered: true });
});
const heading = document.querySelector("h1");
return {
  paint: performance.timeOrigin + startTime,
  url: document.URL,
  heading: heading ? heading.textContent : null,
};
)JS";

/// The application's command through its page bridge.
inline constexpr std::string_view BRIDGE_CALL =
    R"JS(() => window.__NATIVE_BRIDGE__.core.invoke("get_login_state"))JS";

/// The bare window's handler, given a message of the same shape as the bridge's.
inline constexpr std::string_view BARE_CALL =
    R"JS(() => window.webkit.messageHandlers.bench.postMessage({ command: "get_login_state", args: {} }))JS";

/// Makes `warm_up` untimed calls of `call`, then times `batches` batches of `calls` sequential
/// awaited calls and answers each batch's mean in milliseconds. The page's clock ticks in
/// whole milliseconds, so only a batch is timed, never one call.
inline std::string round_trip_probe(std::string_view call, int warm_up, int calls, int batches) {
  const std::string count = std::to_string(calls);
  return "const call = " + std::string(call) + ";\n" + "for (let i = 0; i < " +
         std::to_string(warm_up) + "; i++) await call();\n" + "const means = [];\n" +
         "for (let batch = 0; batch < " + std::to_string(batches) + "; batch++) {\n" +
         "  const start = performance.now();\n" + "  for (let i = 0; i < " + count +
         "; i++) await call();\n" + "  means.push((performance.now() - start) / " + count + ");\n" +
         "}\n" + "return means;\n";
}

}  // namespace dorvale::bench
