return require "CvLogger"
