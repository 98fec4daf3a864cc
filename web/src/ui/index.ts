// Our wrappers over the accessible primitives, and small shared views.
export { ModelIcon } from "./ModelIcon";
