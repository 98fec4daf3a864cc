// Puts a picture on the system clipboard through the back end and says how it went.
import { copyImageToClipboardCommand } from "../../platform";
import { toast } from "../../ui";

function failureText(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

export async function copyImageToClipboard(path: string | null | undefined): Promise<void> {
  if (!path) return;
  try {
    await copyImageToClipboardCommand(path);
    toast.success("Copied to Clipboard", { duration: 2000 });
  } catch (failure) {
    toast.error("Copy Failed", { description: failureText(failure), duration: 3000 });
  }
}
