// A fetch whose page already shows the contract and month, against the floor of its own
// waits (jsdom; bench/webkit/run.py runs the same in WebKit).
import { bench, describe } from "vitest";
import { FETCH_FLOOR_MS, inPlaceFetch, median } from "./scenarios";

const ratios: number[] = [];

describe(`in-place fetch (floor ${FETCH_FLOOR_MS.toFixed(1)} ms, jsdom)`, () => {
  bench(
    "fetchTimesheet",
    async () => {
      ratios.push((await inPlaceFetch()) / FETCH_FLOOR_MS);
    },
    {
      iterations: 15,
      warmupIterations: 2,
      time: 0,
      teardown: (_task, mode) => {
        if (mode !== "run") return;
        console.log(`fetch/floor: median ${median(ratios).toFixed(3)} (goal <= 1.2)`);
      },
    },
  );
});
