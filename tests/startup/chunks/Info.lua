return { HxToolkitIdentifier = "sample" }
