export { CanvasPage } from "./CanvasPage";
