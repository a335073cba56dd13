import { openFolderDialog } from "../native";

/** Asks the user for one folder; null when the dialog was cancelled. Failures pass through. */
export async function pickFolder(title: string, currentPath: string): Promise<string | null> {
  const answer: unknown = await openFolderDialog({
    title,
    ...(currentPath !== "" ? { defaultPath: currentPath } : {}),
  });
  return typeof answer === "string" ? answer : null;
}
