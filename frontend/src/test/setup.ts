import "@testing-library/jest-dom/vitest";

// A passing run writes nothing to the console. A test that expects a message replaces the
// method with a spy and checks what it got; any other message still prints, and fails the test
// during which it was written.
const CONSOLE_METHODS = ["debug", "error", "info", "log", "warn"] as const;
const originals = CONSOLE_METHODS.map((method) => [method, console[method]] as const);
const written: string[] = [];
for (const [method, original] of originals) {
  console[method] = (...args: unknown[]) => {
    written.push(`console.${method}: ${args.map(String).join(" ")}`);
    original(...args);
  };
}

afterEach(() => {
  const messages = written.splice(0);
  if (messages.length > 0) {
    throw new Error(`The test wrote to the console:\n${messages.join("\n")}`);
  }
});

afterAll(() => {
  for (const [method, original] of originals) console[method] = original;
});
