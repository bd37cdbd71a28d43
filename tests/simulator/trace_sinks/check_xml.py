"""Parses an XML trace and prints its declarations and firings, one per line.

Exit code 0 when the document is well-formed, 1 (with the parser's message)
otherwise.
"""
import sys
import xml.etree.ElementTree as ET


def main(path):
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as error:
        print("parse error:", error)
        return 1
    print("root", root.tag, root.get("model"))
    for process in root.findall("Process"):
        pid = process.get("id")
        print("process", pid, process.get("name"))
        for action in process.findall("Action"):
            print("action", pid, action.get("id"), action.get("name"))
        for var in process.findall("Var"):
            print("var", pid, var.get("id"), var.get("name"))
    for inter in root.findall("Interactions/Undiraction"):
        touched = ",".join(t.text for t in inter.findall("Touch"))
        print("undiraction", inter.get("id"), inter.get("name"), touched)
    sequence = root.find("Sequence")
    if sequence is not None:
        for element in sequence:
            if element.tag == "Experiment":
                print("experiment", element.get("name"))
            elif element.tag == "S":
                print("S", " ".join(v.get("id") + "=" + v.get("val") for v in element))
            elif element.tag == "A":
                print("A", element.get("id"), element.get("t"),
                      " ".join(v.get("id") + "=" + v.get("val") for v in element))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
