#!/usr/bin/python3
"""Writes the text recogniser with 8-bit convolutions and matrix products.

    quantize_recognizer.py expose IN.onnx OUT.onnx
    quantize_recognizer.py quantize IN.onnx RANGES.json OUT.onnx

`expose` writes IN with every tensor that quantisation needs a range of
added to its outputs, after the model's own: what a calibration run reads.
RANGES.json maps those tensor names to the [lowest, highest] value seen on
calibration pages (ocrcalibrate). `quantize` then writes IN with each
convolution and matrix product between quantise and dequantise steps (8-bit
activations per tensor from their ranges, 8-bit weights per output channel,
32-bit biases), the form ONNX Runtime runs with integer kernels.
Needs Debian's python3-onnx.
"""

import json
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

# Weights keep to 7 bits: without VNNI instructions the runtime's 8-bit
# kernels add pairs of products in 16 bits, which 8-bit weights can overflow.
WEIGHT_LIMIT = 63
BIAS_LIMIT = 2**31 - 1


def constants(model):
    return {i.name: numpy_helper.to_array(i) for i in model.graph.initializer}


def quantized_nodes(model):
    """The convolutions and matrix products with constant weights."""
    weights = constants(model)
    for node in model.graph.node:
        if node.op_type == "Conv" and node.input[1] in weights:
            yield node
        elif node.op_type == "MatMul" and node.input[1] in weights and weights[node.input[1]].ndim == 2:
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
    def __init__(self, model, ranges):
        self.model = model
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
        for node in quantized_nodes(self.model):
            if node.op_type == "Conv":
                output = node.output[0]
                node.output[0] = output + "_float"
                self.ranges[node.output[0]] = self.ranges[output]
                self.steps_after[node.output[0]] = self.quantize_steps(node.output[0], output)
                self.activations[output] = output
        before = {}
        for node in quantized_nodes(self.model):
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


def main(argv):
    if len(argv) == 4 and argv[1] == "expose":
        # Not checked: the checker wants shapes for outputs, and the ranks of
        # these tensors are left for the runtime to find.
        onnx.save(expose(onnx.load(argv[2])), argv[3])
        return 0
    if len(argv) == 5 and argv[1] == "quantize":
        with open(argv[3], encoding="utf-8") as f:
            ranges = {name: (float(r[0]), float(r[1])) for name, r in json.load(f).items()}
        model = Writer(onnx.load(argv[2]), ranges).run()
        onnx.checker.check_model(model)
        onnx.save(model, argv[4])
        return 0
    sys.stderr.write("usage: quantize_recognizer.py expose IN.onnx OUT.onnx\n"
                     "       quantize_recognizer.py quantize IN.onnx RANGES.json OUT.onnx\n")
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
