// The front end's side of one capture of a 2 MB service page, in jsdom. The product runs in
// WebKit; bench/README.md has the WebKit figures from bench/webkit/run.py as well.
import { bench, describe } from "vitest";
import { captureAndRead, captureOnce, parseSpacedPage, spacedPageHtml } from "./scenarios";
import { servicePageHtml } from "./servicePage";

const html = servicePageHtml(2 * 1024 * 1024);
const options = { iterations: 10, warmupIterations: 1, time: 0 };

describe("capture of a 2 MB service page (jsdom)", () => {
  bench("parse + classify", () => captureOnce(html), options);
  bench("parse + classify + month check + final read", () => captureAndRead(html), options);
});

describe("final parse of a page with 100,000 spaces in one text (jsdom)", () => {
  const spaced = spacedPageHtml();
  bench("parse", () => parseSpacedPage(spaced), options);
});
