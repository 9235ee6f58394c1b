#!/usr/bin/python3
"""Makes the text recogniser cheaper to run without changing what it computes.

    fuse_recognizer.py IN.onnx OUT.onnx

The recogniser follows each convolution with a learned scalar affine step
(multiply, then add), a hard-swish written out as four element-wise
operations, and another scalar affine step before the next convolution.
ONNX Runtime runs every one of them as a pass over the whole feature map.
This tool
  - folds the affine step after a convolution into its weights and bias,
  - folds the affine step before a convolution into it where that is exact
    (no zero padding, which the shift would otherwise change; with padding
    only the scale is folded),
  - writes each hard-swish chain as the single HardSwish operator (opset 14).
Needs Debian's python3-onnx.
"""

import sys

import numpy as np
import onnx
from onnx import helper, numpy_helper, shape_inference


def scalar(value):
    return value is not None and value.size == 1


class Graph:
    def __init__(self, model):
        self.model = model
        self.graph = model.graph
        self.constants = {i.name: numpy_helper.to_array(i) for i in self.graph.initializer}

    def refresh(self):
        self.producer = {}
        self.consumers = {}
        for node in self.graph.node:
            for output in node.output:
                self.producer[output] = node
            for name in node.input:
                self.consumers.setdefault(name, []).append(node)
        self.outputs = {o.name for o in self.graph.output}

    def only_consumer(self, name):
        users = self.consumers.get(name, [])
        return users[0] if len(users) == 1 and name not in self.outputs else None

    def constant(self, name):
        return self.constants.get(name)

    def set_constant(self, name, value):
        value = np.ascontiguousarray(value.astype(np.float32))
        self.constants[name] = value
        for i, init in enumerate(self.graph.initializer):
            if init.name == name:
                self.graph.initializer[i].CopyFrom(numpy_helper.from_array(value, name))
                return
        self.graph.initializer.append(numpy_helper.from_array(value, name))

    def fresh_name(self, base):
        name, n = base, 0
        while name in self.constants or name in self.producer:
            n += 1
            name = f"{base}_{n}"
        return name

    def other_input(self, node, name):
        """The scalar constant of a binary node whose other input is `name`."""
        if len(node.input) != 2 or name not in node.input:
            return None
        other = node.input[1] if node.input[0] == name else node.input[0]
        value = self.constant(other)
        return float(value.reshape(-1)[0]) if scalar(value) else None

    def rewire(self, old, new):
        for node in self.graph.node:
            for i, name in enumerate(node.input):
                if name == old:
                    node.input[i] = new
        for output in self.graph.output:
            if output.name == old:
                raise ValueError("cannot rewire a graph output")


def constants_to_initializers(model):
    graph = model.graph
    kept = []
    for node in graph.node:
        if node.op_type == "Constant" and len(node.attribute) == 1 and node.attribute[0].name == "value":
            tensor = node.attribute[0].t
            tensor.name = node.output[0]
            graph.initializer.append(tensor)
        else:
            kept.append(node)
    del graph.node[:]
    graph.node.extend(kept)


def conv_bias(g, conv):
    weights = g.constant(conv.input[1])
    if len(conv.input) > 2 and conv.input[2]:
        return g.constant(conv.input[2])
    name = g.fresh_name(conv.input[1] + "_bias")
    g.set_constant(name, np.zeros(weights.shape[0], np.float32))
    conv.input.append(name)
    return g.constants[name]


def attribute(node, name, default):
    for a in node.attribute:
        if a.name == name:
            return helper.get_attribute_value(a)
    return default


def fold_affine_after_conv(g):
    """Conv -> Mul(a) -> Add(b) becomes one Conv with a*W and a*B + b."""
    folded = 0
    g.refresh()
    for conv in list(g.graph.node):
        if conv.op_type != "Conv" or g.constant(conv.input[1]) is None:
            continue
        mul = g.only_consumer(conv.output[0])
        if mul is None or mul.op_type != "Mul":
            continue
        a = g.other_input(mul, conv.output[0])
        add = g.only_consumer(mul.output[0])
        if a is None or add is None or add.op_type != "Add":
            continue
        b = g.other_input(add, mul.output[0])
        if b is None:
            continue
        bias = conv_bias(g, conv)
        g.set_constant(conv.input[1], g.constant(conv.input[1]) * a)
        g.set_constant(conv.input[2], bias * a + b)
        g.rewire(add.output[0], conv.output[0])
        g.graph.node.remove(mul)
        g.graph.node.remove(add)
        g.refresh()
        folded += 1
    return folded


def fold_affine_before_conv(g):
    """Mul(s) -> Add(t) -> Conv: the scale always goes into the weights; the
    shift too (as W summed times t into the bias) when the convolution pads
    nothing."""
    folded = 0
    g.refresh()
    for conv in list(g.graph.node):
        if conv.op_type != "Conv" or g.constant(conv.input[1]) is None:
            continue
        add = g.producer.get(conv.input[0])
        if add is None or add.op_type != "Add" or g.only_consumer(add.output[0]) is not conv:
            continue
        mul = next((g.producer.get(n) for n in add.input if n in g.producer), None)
        if mul is None or mul.op_type != "Mul" or g.only_consumer(mul.output[0]) is not add:
            continue
        t = g.other_input(add, mul.output[0])
        source = next((n for n in mul.input if g.constant(n) is None), None)
        s = g.other_input(mul, source) if source is not None else None
        if t is None or s is None:
            continue
        weights = g.constant(conv.input[1])
        unpadded = not any(attribute(conv, "pads", [0])) and attribute(conv, "auto_pad", b"NOTSET") in (
            b"NOTSET", b"VALID", "NOTSET", "VALID")
        g.set_constant(conv.input[1], weights * s)
        if unpadded:
            bias = conv_bias(g, conv)
            g.set_constant(conv.input[2], bias + t * weights.sum(axis=(1, 2, 3)))
            conv.input[0] = source
            g.graph.node.remove(add)
        else:
            # Only the scale moves: the shift stays, now of t / s.
            add.input[0 if add.input[0] == mul.output[0] else 1] = source
            shift = g.fresh_name(add.name + "_shift" if add.name else "shift")
            g.set_constant(shift, np.array(t / s, np.float32))
            add.input[1 if add.input[0] == source else 0] = shift
        g.graph.node.remove(mul)
        g.refresh()
        folded += 1
    return folded


def fuse_hard_swish(g):
    """x + 3 -> Clip(0, 6) -> x * that -> / 6 becomes HardSwish(x)."""
    fused = 0
    g.refresh()
    for add in list(g.graph.node):
        if add.op_type != "Add":
            continue
        x = next((n for n in add.input if g.constant(n) is None), None)
        if x is None or g.other_input(add, x) != 3.0:
            continue
        clip = g.only_consumer(add.output[0])
        if clip is None or clip.op_type != "Clip":
            continue
        low = attribute(clip, "min", None)
        high = attribute(clip, "max", None)
        if len(clip.input) > 1:
            low = float(g.constant(clip.input[1])) if g.constant(clip.input[1]) is not None else None
            high = float(g.constant(clip.input[2])) if len(clip.input) > 2 and g.constant(clip.input[2]) is not None else None
        if low != 0.0 or high != 6.0:
            continue
        mul = g.only_consumer(clip.output[0])
        if mul is None or mul.op_type != "Mul" or set(mul.input) != {x, clip.output[0]}:
            continue
        div = g.only_consumer(mul.output[0])
        if div is None or div.op_type != "Div" or div.input[0] != mul.output[0] or g.other_input(div, mul.output[0]) != 6.0:
            continue
        swish = helper.make_node("HardSwish", [x], [div.output[0]], name=(div.name or x) + "_hardswish")
        index = list(g.graph.node).index(add)
        for node in (add, clip, mul, div):
            g.graph.node.remove(node)
        g.graph.node.insert(index, swish)
        g.refresh()
        fused += 1
    return fused


def upgrade_to_opset_14(g):
    """HardSwish needs opset 14. Of the recogniser's operators only Clip,
    Slice and Squeeze changed form since its opset 9: their attributes became
    inputs. (Softmax changed meaning too, except over the last axis, which is
    where all of the recogniser's run; a test compares the outputs.)"""
    def add_input(node, base, value, dtype):
        name = g.fresh_name(f"{node.output[0]}_{base}")
        tensor = numpy_helper.from_array(np.array(value, dtype), name)
        g.graph.initializer.append(tensor)
        g.constants[name] = np.array(value, dtype)
        node.input.append(name)

    def take(node, name):
        value = attribute(node, name, None)
        kept = [a for a in node.attribute if a.name != name]
        del node.attribute[:]
        node.attribute.extend(kept)
        return value

    g.refresh()
    for node in g.graph.node:
        if node.op_type == "Clip" and len(node.input) == 1:
            low, high = take(node, "min"), take(node, "max")
            add_input(node, "min", -3.4028234663852886e38 if low is None else low, np.float32)
            add_input(node, "max", 3.4028234663852886e38 if high is None else high, np.float32)
        elif node.op_type == "Slice" and len(node.input) == 1:
            starts, ends, axes = take(node, "starts"), take(node, "ends"), take(node, "axes")
            add_input(node, "starts", starts, np.int64)
            add_input(node, "ends", ends, np.int64)
            if axes is not None:
                add_input(node, "axes", axes, np.int64)
        elif node.op_type == "Squeeze" and len(node.input) == 1:
            axes = take(node, "axes")
            if axes is not None:
                add_input(node, "axes", axes, np.int64)
    for opset in g.model.opset_import:
        if opset.domain in ("", "ai.onnx"):
            opset.version = 14


def drop_unused_initializers(model):
    used = {name for node in model.graph.node for name in node.input}
    kept = [i for i in model.graph.initializer if i.name in used]
    del model.graph.initializer[:]
    model.graph.initializer.extend(kept)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: fuse_recognizer.py IN.onnx OUT.onnx\n")
        return 2
    model = onnx.load(argv[1])
    constants_to_initializers(model)
    g = Graph(model)
    upgrade_to_opset_14(g)
    after = fold_affine_after_conv(g)
    before = fold_affine_before_conv(g)
    swish = fuse_hard_swish(g)
    drop_unused_initializers(model)
    onnx.checker.check_model(model)
    onnx.save(model, argv[2])
    print(f"folded {after} affine steps after and {before} before convolutions, fused {swish} hard-swish chains")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
