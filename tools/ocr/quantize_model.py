#!/usr/bin/python3
"""Writes an OCR model (the detector or the recogniser) with 8-bit
convolutions and matrix products.

    quantize_model.py expose IN.onnx OUT.onnx
    quantize_model.py quantize IN.onnx RANGES.json OUT.onnx [--float-first N] [--float-pooled]

`expose` writes IN with every tensor that quantisation needs a range of
added to its outputs, after the model's own: what a calibration run reads.
RANGES.json maps those tensor names to the [lowest, highest] value seen on
calibration pages (ocrcalibrate). `quantize` then writes IN with each
convolution and matrix product between quantise and dequantise steps (8-bit
activations per tensor from their ranges, 8-bit weights per output channel,
32-bit biases), the form ONNX Runtime runs with integer kernels, and keeps
the 8-bit tensors 8-bit between convolutions. The first N convolutions stay
float with --float-first N, and so do those that read a value pooled over
the whole image with --float-pooled. Between 8-bit steps:
  - an activation between two 8-bit steps (a hard-swish, with the scalar
    affine step after it) becomes one table of 256 bytes that maps the
    convolution's 8-bit output to the next one's 8-bit input (the "LookUp"
    operator of the "nuvesk.ocr" domain, which the engine registers). Run
    as dequantise, activation and quantise, it took about half the
    recogniser's time;
  - the 8-bit convolutions are written channels-last, as ONNX Runtime runs
    them, with the layout changes moved past the tables and cancelled, since
    the runtime cannot move them past an operator it does not know.
Needs Debian's python3-onnx.
"""

import json
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

from fuse_model import Graph

# Weights keep to 7 bits: without VNNI instructions the runtime's 8-bit
# kernels add pairs of products in 16 bits, which 8-bit weights can overflow.
WEIGHT_LIMIT = 63
BIAS_LIMIT = 2**31 - 1
LOOKUP_DOMAIN = "nuvesk.ocr"
TO_CHANNELS_LAST = [0, 2, 3, 1]
TO_CHANNELS_FIRST = [0, 3, 1, 2]


def constants(model):
    return {i.name: numpy_helper.to_array(i) for i in model.graph.initializer}


def pooled_tensors(model):
    """The tensors computed from a global average alone (the squeeze and
    excitation steps), where 8 bits save nothing: a single value per
    channel."""
    weights = constants(model)
    pooled = set()
    for node in model.graph.node:
        read = [name for name in node.input if name and name not in weights]
        if node.op_type == "GlobalAveragePool" or (read and all(name in pooled for name in read)):
            pooled.update(node.output)
    return pooled


def quantized_nodes(model, float_first=0, float_pooled=False):
    """The convolutions and matrix products with constant weights, but for
    the first `float_first` convolutions and, with `float_pooled`, those
    that read a pooled tensor."""
    weights = constants(model)
    pooled = pooled_tensors(model) if float_pooled else set()
    convolutions = 0
    for node in model.graph.node:
        if node.op_type == "Conv" and node.input[1] in weights:
            convolutions += 1
            if convolutions > float_first and node.input[0] not in pooled:
                yield node
        elif (node.op_type == "MatMul" and node.input[1] in weights and weights[node.input[1]].ndim == 2
              and node.input[0] not in pooled):
            yield node


def ranged_tensors(model):
    """Names of the tensors that need a range, in graph order."""
    names = []
    for node in quantized_nodes(model):
        for name in (node.input[0], node.output[0]) if node.op_type == "Conv" else (node.input[0],):
            if name not in names:
                names.append(name)
    return names


def expose(model):
    known = {o.name for o in model.graph.output}
    for name in ranged_tensors(model):
        if name not in known:
            model.graph.output.append(helper.make_tensor_value_info(name, TensorProto.FLOAT, None))
    return model


def activation_parameters(low, high):
    """Scale and zero point of an unsigned 8-bit tensor covering [low, high]
    and zero."""
    low, high = min(low, 0.0), max(high, 0.0)
    scale = (high - low) / 255.0 if high > low else 1.0
    zero = int(np.clip(round(-low / scale), 0, 255))
    return np.float32(scale), np.uint8(zero)


class Writer:
    def __init__(self, model, ranges, float_first, float_pooled):
        self.model = model
        self.nodes = list(quantized_nodes(model, float_first, float_pooled))
        self.graph = model.graph
        self.ranges = ranges
        self.weights = constants(model)
        self.activations = {}
        self.steps_after = {}

    def add_constant(self, name, value):
        self.graph.initializer.append(numpy_helper.from_array(value, name))

    def quantize_steps(self, name, output):
        """Quantise `name` and dequantise it into `output`."""
        if name not in self.ranges:
            raise KeyError(f"no calibrated range for {name}")
        scale, zero = activation_parameters(*self.ranges[name])
        self.add_constant(name + "_scale", np.array(scale, np.float32))
        self.add_constant(name + "_zero_point", np.array(zero, np.uint8))
        params = [name + "_scale", name + "_zero_point"]
        return [
            helper.make_node("QuantizeLinear", [name] + params, [name + "_quantized"], name=name + "_Q"),
            helper.make_node("DequantizeLinear", [name + "_quantized"] + params, [output], name=name + "_DQ"),
        ]

    def dequantized_activation(self, name):
        """`name` passed through quantise and dequantise steps, made once per
        tensor (a convolution's output already is)."""
        if name not in self.activations:
            self.steps_after[name] = self.quantize_steps(name, name + "_dequantized")
            self.activations[name] = name + "_dequantized"
        return self.activations[name]

    def dequantized_weights(self, name, axis, least_scales=None):
        """Signed weights per channel along `axis`, with their dequantise
        step; returns the dequantised name and the scales. A channel's scale
        is at least its `least_scales` entry."""
        w = self.weights[name]
        reduce_axes = tuple(a for a in range(w.ndim) if a != axis)
        peak = np.abs(w).max(axis=reduce_axes)
        # Channels trained down to subnormal weights count as zero: their
        # scale would be too small for the bias's scale to hold.
        scales = np.where(peak > np.finfo(np.float32).tiny, peak / WEIGHT_LIMIT, 1.0)
        if least_scales is not None:
            scales = np.maximum(scales, least_scales)
        scales = scales.astype(np.float32)
        shape = [1] * w.ndim
        shape[axis] = -1
        q = np.clip(np.round(w / scales.reshape(shape)), -WEIGHT_LIMIT, WEIGHT_LIMIT).astype(np.int8)
        self.add_constant(name + "_quantized", q)
        self.add_constant(name + "_scale", scales)
        self.add_constant(name + "_zero_point", np.zeros(scales.shape, np.int8))
        node = helper.make_node("DequantizeLinear",
                                [name + "_quantized", name + "_scale", name + "_zero_point"],
                                [name + "_dequantized"], name=name + "_DQ", axis=axis)
        return node, name + "_dequantized", scales

    def dequantized_bias(self, name, input_scale, weight_scales):
        b = self.weights[name]
        scales = (np.float64(input_scale) * weight_scales).astype(np.float32)
        q = np.clip(np.round(b / scales), -BIAS_LIMIT, BIAS_LIMIT).astype(np.int32)
        self.add_constant(name + "_quantized", q)
        self.add_constant(name + "_scale", scales)
        self.add_constant(name + "_zero_point", np.zeros(scales.shape, np.int32))
        node = helper.make_node("DequantizeLinear",
                                [name + "_quantized", name + "_scale", name + "_zero_point"],
                                [name + "_dequantized"], name=name + "_DQ", axis=0)
        return node, name + "_dequantized"

    def run(self):
        # The runtime makes an integer convolution only of one whose output
        # is quantised too: each convolution's output goes through the steps
        # under its own name, which its readers keep using.
        for node in self.nodes:
            if node.op_type == "Conv":
                output = node.output[0]
                node.output[0] = output + "_float"
                self.ranges[node.output[0]] = self.ranges[output]
                self.steps_after[node.output[0]] = self.quantize_steps(node.output[0], output)
                self.activations[output] = output
        before = {}
        for node in self.nodes:
            input_scale = activation_parameters(*self.ranges[node.input[0]])[0]
            node.input[0] = self.dequantized_activation(node.input[0])
            has_bias = node.op_type == "Conv" and len(node.input) > 2 and node.input[2]
            # The bias is kept in 32 bits at the input's scale times the
            # weights': each weight scale is made large enough for that.
            least = (np.abs(self.weights[node.input[2]]).astype(np.float64) / (input_scale * BIAS_LIMIT)
                     if has_bias else None)
            w_node, node.input[1], w_scales = self.dequantized_weights(
                node.input[1], 0 if node.op_type == "Conv" else 1, least)
            before[node.output[0]] = [w_node]
            if has_bias:
                b_node, node.input[2] = self.dequantized_bias(node.input[2], input_scale, w_scales)
                before[node.output[0]].append(b_node)

        # Each quantise step right after the node that makes its tensor.
        nodes = []
        for name in [i.name for i in self.graph.input]:
            nodes.extend(self.steps_after.pop(name, []))
        for node in self.graph.node:
            nodes.extend(before.get(node.output[0], []))
            nodes.append(node)
            for output in node.output:
                nodes.extend(self.steps_after.pop(output, []))
        if self.steps_after:
            raise ValueError(f"tensors without a producer: {sorted(self.steps_after)}")
        del self.graph.node[:]
        self.graph.node.extend(nodes)
        used = {name for node in self.graph.node for name in node.input}
        kept = [i for i in self.graph.initializer if i.name in used]
        del self.graph.initializer[:]
        self.graph.initializer.extend(kept)
        return self.model


def float32(value):
    return np.asarray(value, np.float32)


def hard_swish(x):
    return float32(x * np.clip(x * float32(1.0 / 6.0) + float32(0.5), 0.0, 1.0))


class Rewriter(Graph):
    """The graph's producers and consumers, for rewriting it node by node."""

    def __init__(self, model):
        super().__init__(model)
        self.refresh()

    def scalar(self, name):
        value = self.constants.get(name)
        return None if value is None or value.size != 1 else float32(value.reshape(-1)[0])

    def uint8_scalar(self, name):
        value = self.constants.get(name)
        return None if value is None or value.size != 1 or value.dtype != np.uint8 else int(value.reshape(-1)[0])

    def element_wise(self, node, name):
        """The function `node` applies to its input `name`, when it is one
        that a table can hold: a hard-swish, or adding or multiplying by a
        scalar constant."""
        if node.op_type == "HardSwish":
            return hard_swish
        if node.op_type in ("Add", "Mul") and len(node.input) == 2 and name in node.input:
            other = node.input[1] if node.input[0] == name else node.input[0]
            c = self.scalar(other)
            if c is None:
                return None
            return (lambda x: float32(x + c)) if node.op_type == "Add" else (lambda x: float32(x * c))
        return None

    def replace_nodes(self, removed, replacements):
        """Drops the nodes with an id in `removed`; a node with an id in
        `replacements` makes way for the nodes listed there."""
        nodes = []
        for node in self.graph.node:
            if id(node) in replacements:
                nodes.extend(replacements[id(node)])
            elif id(node) not in removed:
                nodes.append(node)
        del self.graph.node[:]
        self.graph.node.extend(nodes)
        self.refresh()

    def add_constant(self, name, value):
        self.graph.initializer.append(numpy_helper.from_array(value, name))
        self.constants[name] = value

    def drop_unused(self):
        """Removes the nodes nothing reads and the constants no node reads."""
        while True:
            used = {name for node in self.graph.node for name in node.input} | self.outputs
            dead = [n for n in self.graph.node if not any(o in used for o in n.output)]
            if not dead:
                break
            for node in dead:
                self.graph.node.remove(node)
        used = {name for node in self.graph.node for name in node.input}
        kept = [i for i in self.graph.initializer if i.name in used]
        del self.graph.initializer[:]
        self.graph.initializer.extend(kept)
        self.refresh()


def fold_lookups(rewriter):
    """Writes each dequantise, element-wise chain and quantise as one table
    from the 8-bit input to the 8-bit output. The table holds what those
    steps compute, rounding included, so the model's results stay the same."""
    removed, replacements = set(), {}
    for dq in rewriter.graph.node:
        if dq.op_type != "DequantizeLinear" or len(dq.input) < 3:
            continue
        in_scale, in_zero = rewriter.scalar(dq.input[1]), rewriter.uint8_scalar(dq.input[2])
        if in_scale is None or in_zero is None:
            continue
        chain, functions, name = [], [], dq.output[0]
        while True:
            node = rewriter.only_consumer(name)
            function = rewriter.element_wise(node, name) if node is not None else None
            if function is None:
                break
            chain.append(node)
            functions.append(function)
            name = node.output[0]
        q = rewriter.only_consumer(name)
        if not chain or q is None or q.op_type != "QuantizeLinear" or len(q.input) < 3:
            continue
        out_scale, out_zero = rewriter.scalar(q.input[1]), rewriter.uint8_scalar(q.input[2])
        if out_scale is None or out_zero is None:
            continue
        x = float32((np.arange(256, dtype=np.float32) - float32(in_zero)) * in_scale)
        for function in functions:
            x = function(x)
        # QuantizeLinear rounds half to even, as rint does.
        table = np.clip(np.rint(x / out_scale) + float32(out_zero), 0, 255).astype(np.uint8)
        table_name = q.output[0] + "_table"
        rewriter.add_constant(table_name, table)
        replacements[id(q)] = [helper.make_node("LookUp", [dq.input[0], table_name], [q.output[0]],
                                                name=q.output[0] + "_LookUp", domain=LOOKUP_DOMAIN)]
        removed.update(id(n) for n in [dq] + chain)
    rewriter.replace_nodes(removed, replacements)
    if replacements:
        rewriter.model.opset_import.append(helper.make_opsetid(LOOKUP_DOMAIN, 1))
    return len(replacements)


def perm_of(node):
    for attribute in node.attribute:
        if attribute.name == "perm":
            return list(attribute.ints)
    return None


def channels_last_convolutions(rewriter):
    """Writes each dequantise, convolution and quantise as one 8-bit
    channels-last convolution between layout changes."""
    removed, replacements = set(), {}
    for conv in rewriter.graph.node:
        if conv.op_type != "Conv":
            continue
        dq_x = rewriter.producer.get(conv.input[0])
        dq_w = rewriter.producer.get(conv.input[1])
        has_bias = len(conv.input) > 2 and conv.input[2]
        dq_b = rewriter.producer.get(conv.input[2]) if has_bias else None
        q = rewriter.only_consumer(conv.output[0])
        if (dq_x is None or dq_x.op_type != "DequantizeLinear" or dq_w is None or dq_w.op_type != "DequantizeLinear"
                or (has_bias and (dq_b is None or dq_b.op_type != "DequantizeLinear"))
                or q is None or q.op_type != "QuantizeLinear"):
            continue
        inputs = [conv.name + "_x_channels_last", dq_x.input[1], dq_x.input[2]] + list(dq_w.input[:3]) + list(q.input[1:3])
        if has_bias:
            inputs.append(dq_b.input[0])
        attributes = {a.name: helper.get_attribute_value(a) for a in conv.attribute}
        replacements[id(conv)] = [
            helper.make_node("Transpose", [dq_x.input[0]], [inputs[0]], name=conv.name + "_to_channels_last",
                             perm=TO_CHANNELS_LAST),
            helper.make_node("QLinearConv", inputs, [conv.name + "_channels_last"], name=conv.name + "_quantized",
                             domain="com.microsoft", channels_last=1, **attributes),
            helper.make_node("Transpose", [conv.name + "_channels_last"], [q.output[0]],
                             name=conv.name + "_to_channels_first", perm=TO_CHANNELS_FIRST),
        ]
        removed.update(id(n) for n in (q, dq_w, dq_b) if n is not None)
    rewriter.replace_nodes(removed, replacements)
    if replacements and not any(o.domain == "com.microsoft" for o in rewriter.model.opset_import):
        rewriter.model.opset_import.append(helper.make_opsetid("com.microsoft", 1))
    rewriter.drop_unused()
    return len(replacements)


def move_layout_changes_past_lookups(rewriter):
    """A table maps each byte by itself, whatever the layout: it reads the
    channels-last tensor, and the change back to channels-first moves after
    it, where it meets the next convolution's change and both go."""
    moved = True
    while moved:
        moved = False
        for lookup in rewriter.graph.node:
            before = rewriter.producer.get(lookup.input[0]) if lookup.op_type == "LookUp" else None
            if before is None or before.op_type != "Transpose" or perm_of(before) != TO_CHANNELS_FIRST:
                continue
            output = lookup.output[0]
            lookup.input[0] = before.input[0]
            lookup.output[0] = output + "_channels_last"
            after = helper.make_node("Transpose", [lookup.output[0]], [output], name=output + "_to_channels_first",
                                     perm=TO_CHANNELS_FIRST)
            nodes = list(rewriter.graph.node)
            nodes.insert(nodes.index(lookup) + 1, after)
            del rewriter.graph.node[:]
            rewriter.graph.node.extend(nodes)
            rewriter.refresh()
            moved = True
            break
    # A change to channels-first read by a change back to channels-last.
    for first in list(rewriter.graph.node):
        if first.op_type != "Transpose" or perm_of(first) != TO_CHANNELS_FIRST:
            continue
        for last in list(rewriter.consumers.get(first.output[0], [])):
            if last.op_type == "Transpose" and perm_of(last) == TO_CHANNELS_LAST and last.output[0] not in rewriter.outputs:
                for node in rewriter.consumers.get(last.output[0], []):
                    for i, name in enumerate(node.input):
                        if name == last.output[0]:
                            node.input[i] = first.input[0]
                rewriter.graph.node.remove(last)
        rewriter.refresh()
    rewriter.drop_unused()


def keep_eight_bit(model):
    rewriter = Rewriter(model)
    fold_lookups(rewriter)
    channels_last_convolutions(rewriter)
    move_layout_changes_past_lookups(rewriter)
    return model


def main(argv):
    if len(argv) == 4 and argv[1] == "expose":
        # Not checked: the checker wants shapes for outputs, and the ranks of
        # these tensors are left for the runtime to find.
        onnx.save(expose(onnx.load(argv[2])), argv[3])
        return 0
    float_first, float_pooled = 0, False
    options = argv[5:]
    while options:
        if len(options) >= 2 and options[0] == "--float-first" and options[1].isdigit():
            float_first = int(options[1])
            options = options[2:]
        elif options[0] == "--float-pooled":
            float_pooled = True
            options = options[1:]
        else:
            break
    if len(argv) >= 5 and argv[1] == "quantize" and not options:
        with open(argv[3], encoding="utf-8") as f:
            ranges = {name: (float(r[0]), float(r[1])) for name, r in json.load(f).items()}
        model = keep_eight_bit(Writer(onnx.load(argv[2]), ranges, float_first, float_pooled).run())
        onnx.checker.check_model(model)
        onnx.save(model, argv[4])
        return 0
    sys.stderr.write("usage: quantize_model.py expose IN.onnx OUT.onnx\n"
                     "       quantize_model.py quantize IN.onnx RANGES.json OUT.onnx"
                     " [--float-first N] [--float-pooled]\n")
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
